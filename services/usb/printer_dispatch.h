// Hands USB print jobs to the queue of their printer key.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "services/usb/print_factory.h"

namespace client {
namespace LocalPrintDispatch {

class PrinterDispatch {
 public:
  // The process-wide dispatcher over libusb: made on first use, never
  // deleted. UI thread.
  static PrinterDispatch* m_pInstance;
  static PrinterDispatch* GetInstance();

  explicit PrinterDispatch(std::shared_ptr<Print::UsbPrinterPort> port);
  // Stood in for where jobs must not reach a printer.
  virtual ~PrinterDispatch() = default;

  // UI thread. The key is the vid text followed by the pid text, so ids whose
  // digits run together the same way share one queue; each job still goes to
  // its own device. Copies the bytes.
  virtual bool PushScopeToLocal(std::string vid,
                                std::string pid,
                                const unsigned char* bytes,
                                int length,
                                CefRefPtr<CefMessageRouterBrowserSide::Callback> callback,
                                CefRefPtr<CefBrowser> browser,
                                int messageid,
                                std::string tokenid,
                                std::string messageScope);

 private:
  const std::shared_ptr<Print::UsbPrinterPort> m_port;
  std::map<std::string, std::unique_ptr<Print::PrintFactory>> m_factories;
};

}  // namespace LocalPrintDispatch
}  // namespace client
