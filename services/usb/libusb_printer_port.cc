/*
 * Sends one job to a USB device, blocking the calling thread until it is done. Print opens a
 * library context and copies the bytes, PrintOnContext opens the device and claims its interface,
 * and SendToEndpoints tries the endpoints that OutEndpointTypes found in the active configuration.
 * Each stage releases what it acquired in reverse order, and the stage that fails decides the
 * result.
 */
#include "services/usb/libusb_printer_port.h"

#include <libusb-1.0/libusb.h>

#include <map>
#include <vector>

namespace client {
namespace Print {

namespace {

const int kInterface = 0;
const uint8_t kLastEndpoint = 0x0F;

// The transfer types that interface 0 declares for its host-to-device
// endpoints, by endpoint address.
std::map<uint8_t, uint8_t> OutEndpointTypes(libusb_device_handle* handle) {
  std::map<uint8_t, uint8_t> types;
  libusb_config_descriptor* config = nullptr;
  // On failure there is no descriptor to free, and the empty map makes SendToEndpoints return
  // kNotWritten without a transfer.
  if (libusb_get_active_config_descriptor(libusb_get_device(handle), &config) != 0)
    return types;
  for (uint8_t i = 0; i < config->bNumInterfaces; ++i) {
    const libusb_interface& interface = config->interface[i];
    // Matched by the declared number, since an interface's place in the array need not equal it.
    // Only alternate setting 0 is read, as no other is selected after the claim.
    if (interface.num_altsetting < 1 || interface.altsetting[0].bInterfaceNumber != kInterface)
      continue;
    const libusb_interface_descriptor& setting = interface.altsetting[0];
    for (uint8_t e = 0; e < setting.bNumEndpoints; ++e) {
      const libusb_endpoint_descriptor& endpoint = setting.endpoint[e];
      // The top bit of the address is the direction: 0x02 is kept, 0x82 is a device-to-host
      // endpoint and skipped.
      if ((endpoint.bEndpointAddress & LIBUSB_ENDPOINT_DIR_MASK) == LIBUSB_ENDPOINT_OUT)
        types[endpoint.bEndpointAddress] = endpoint.bmAttributes & LIBUSB_TRANSFER_TYPE_MASK;
    }
  }
  libusb_free_config_descriptor(config);
  return types;
}

int Transfer(libusb_device_handle* handle, uint8_t endpoint, uint8_t type, std::vector<unsigned char>& data,
             unsigned int timeout_ms) {
  int transferred = 0;
  const int length = static_cast<int>(data.size());
  if (type == LIBUSB_TRANSFER_TYPE_BULK)
    return libusb_bulk_transfer(handle, endpoint, data.data(), length, &transferred, timeout_ms);
  if (type == LIBUSB_TRANSFER_TYPE_INTERRUPT)
    return libusb_interrupt_transfer(handle, endpoint, data.data(), length, &transferred, timeout_ms);
  // Control and isochronous endpoints end here; the nonzero result sends the caller on to the next
  // endpoint.
  return LIBUSB_ERROR_NOT_SUPPORTED;
}

// The claimed device: the endpoints in turn until one takes the whole job.
UsbPrintResult SendToEndpoints(libusb_device_handle* handle, std::vector<unsigned char>& data, unsigned int timeout_ms) {
  const std::map<uint8_t, uint8_t> types = OutEndpointTypes(handle);
  // The timeout applies to each try, so the waits add up: two declared endpoints that both time
  // out at 10000 ms take about 20 seconds.
  for (uint8_t endpoint = 0; endpoint <= kLastEndpoint; ++endpoint) {
    const auto declared = types.find(endpoint);
    if (declared != types.end() && Transfer(handle, endpoint, declared->second, data, timeout_ms) == 0)
      return UsbPrintResult::kPrinted;
  }
  return UsbPrintResult::kNotWritten;
}

UsbPrintResult PrintOnContext(libusb_context* context, uint16_t vendor, uint16_t product,
                              std::vector<unsigned char>& data, unsigned int timeout_ms) {
  // Opens the first device with these ids. Null also covers a device that is present but cannot be
  // opened, so both are reported as kNoDevice.
  libusb_device_handle* handle = libusb_open_device_with_vid_pid(context, vendor, product);
  if (!handle)
    return UsbPrintResult::kNoDevice;
  // Has to precede the claim, which does the detaching; releasing the interface then gives it back
  // to the kernel driver.
  libusb_set_auto_detach_kernel_driver(handle, 1);
  UsbPrintResult result = UsbPrintResult::kNotClaimed;
  if (libusb_claim_interface(handle, kInterface) == 0) {
    result = SendToEndpoints(handle, data, timeout_ms);
    libusb_release_interface(handle, kInterface);
  }
  libusb_close(handle);
  return result;
}

}  // namespace

UsbPrintResult LibusbPrinterPort::Print(uint16_t vendor, uint16_t product, const unsigned char* bytes, int length) {
  libusb_context* context = nullptr;
  if (libusb_init(&context) != 0)
    return UsbPrintResult::kNoDevice;
  // Null bytes or a length of zero or less give an empty job. The copy is needed because libusb
  // takes a non-const buffer.
  std::vector<unsigned char> data(bytes, bytes + (bytes && length > 0 ? length : 0));
  const UsbPrintResult result = PrintOnContext(context, vendor, product, data, m_timeoutMs);
  libusb_exit(context);
  return result;
}

}  // namespace Print
}  // namespace client
