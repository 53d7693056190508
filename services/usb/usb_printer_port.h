// The seam between the USB print queues and the USB library.
#pragma once

#include <cstdint>

namespace client {
namespace Print {

enum class UsbPrintResult {
  kPrinted,
  kNoDevice,    // No attached device has the vendor and product ids.
  kNotClaimed,  // Interface 0 could not be claimed.
  kNotWritten,  // No endpoint took the bytes.
};

class UsbPrinterPort {
 public:
  virtual ~UsbPrinterPort() = default;
  // Sends the whole job to the first attached device with these ids. Called
  // by every printer's worker thread, concurrently.
  virtual UsbPrintResult Print(uint16_t vendor, uint16_t product, const unsigned char* bytes, int length) = 0;
};

}  // namespace Print
}  // namespace client
