// USB printing through libusb, one library context per job.
#pragma once

#include "services/usb/usb_printer_port.h"

namespace client {
namespace Print {

class LibusbPrinterPort : public UsbPrinterPort {
 public:
  // `timeout_ms` bounds each transfer.
  explicit LibusbPrinterPort(unsigned int timeout_ms = 10000) : m_timeoutMs(timeout_ms) {}

  // Claims interface 0 (detaching a bound kernel driver first) and tries the
  // host-to-device endpoints 0x00 to 0x0F in turn, each with the transfer type
  // that interface declares for it, until one completes.
  UsbPrintResult Print(uint16_t vendor, uint16_t product, const unsigned char* bytes, int length) override;

 private:
  const unsigned int m_timeoutMs;
};

}  // namespace Print
}  // namespace client
