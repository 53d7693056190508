#include "services/usb/usb_device_list.h"

namespace client {
namespace Print {

namespace {

const uint8_t kClassPerInterface = 0;
const uint8_t kClassPrinter = 7;

}  // namespace

std::vector<DevInfo> EnumeratePrinters(libusb_device* const* devices, ssize_t count) {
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
    info.name = DeviceName(devices[i]);
    printers.push_back(info);
  }
  return printers;
}

std::string DeviceName(libusb_device* device) {
  libusb_device_descriptor descriptor;
  if (libusb_get_device_descriptor(device, &descriptor) != 0 || descriptor.iProduct == 0)
    return std::string();
  libusb_device_handle* handle = nullptr;
  if (libusb_open(device, &handle) != 0)
    return std::string();
  unsigned char text[256];
  const int length = libusb_get_string_descriptor_ascii(handle, descriptor.iProduct, text, sizeof(text));
  libusb_close(handle);
  return length > 0 ? std::string(reinterpret_cast<char*>(text), static_cast<size_t>(length)) : std::string();
}

}  // namespace Print
}  // namespace client
