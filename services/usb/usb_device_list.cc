#include "services/usb/usb_device_list.h"

#include <algorithm>

namespace client {
namespace Print {

namespace {

const uint8_t kClassPerInterface = 0;
const uint8_t kClassPrinter = 7;
// The longest string descriptor there is.
const uint16_t kStringDescriptorRoom = 255;

// One GET_DESCRIPTOR request for a string descriptor; its length, or a
// negative libusb error.
int ReadStringDescriptor(libusb_device_handle* handle,
                         uint8_t index,
                         uint16_t language,
                         unsigned char (&buffer)[kStringDescriptorRoom],
                         unsigned int timeout_ms) {
  return libusb_control_transfer(handle, LIBUSB_ENDPOINT_IN, LIBUSB_REQUEST_GET_DESCRIPTOR,
                                 static_cast<uint16_t>((LIBUSB_DT_STRING << 8) | index), language, buffer,
                                 kStringDescriptorRoom, timeout_ms);
}

// The text of a string descriptor as libusb's ASCII reader gives it.
std::string AsciiText(const unsigned char* descriptor, int length) {
  std::string text;
  if (length < 2 || descriptor[1] != LIBUSB_DT_STRING || descriptor[0] > length)
    return text;
  for (int i = 2; i + 1 < descriptor[0]; i += 2)
    text += (descriptor[i] & 0x80) || descriptor[i + 1] ? '?' : static_cast<char>(descriptor[i]);
  return text;
}

}  // namespace

std::vector<DevInfo> EnumeratePrinters(libusb_device* const* devices,
                                       ssize_t count,
                                       std::chrono::milliseconds name_wait) {
  std::vector<DevInfo> printers;
  for (ssize_t i = 0; i < count; ++i) {
    libusb_device_descriptor descriptor;
    if (libusb_get_device_descriptor(devices[i], &descriptor) != 0)
      return {};
    if (descriptor.bDeviceClass != kClassPrinter && descriptor.bDeviceClass != kClassPerInterface)
      continue;
    if (printers.size() == static_cast<size_t>(kMaxListedDevices))
      continue;
    DevInfo info;
    info.idProduct = descriptor.idProduct;
    info.idVendor = descriptor.idVendor;
    info.iManufacturer = descriptor.iManufacturer;
    info.iSerialNumber = descriptor.iSerialNumber;
    info.name = DeviceName(devices[i], name_wait);
    printers.push_back(info);
  }
  return printers;
}

// libusb's own string readers wait a second for each request: here the
// caller says how long.
std::string DeviceName(libusb_device* device, std::chrono::milliseconds name_wait) {
  libusb_device_descriptor descriptor;
  if (libusb_get_device_descriptor(device, &descriptor) != 0 || descriptor.iProduct == 0)
    return std::string();
  libusb_device_handle* handle = nullptr;
  if (libusb_open(device, &handle) != 0)
    return std::string();
  // libusb takes a time-out of 0 as none at all.
  const auto timeout_ms = static_cast<unsigned int>(std::max<long long>(1, name_wait.count()));
  unsigned char buffer[kStringDescriptorRoom];
  std::string name;
  // String descriptor 0 lists the languages; the name is asked in the first.
  if (ReadStringDescriptor(handle, 0, 0, buffer, timeout_ms) >= 4) {
    const auto language = static_cast<uint16_t>(buffer[2] | (buffer[3] << 8));
    name = AsciiText(buffer, ReadStringDescriptor(handle, descriptor.iProduct, language, buffer, timeout_ms));
  }
  libusb_close(handle);
  return name;
}

}  // namespace Print
}  // namespace client
