/*
 * Routes each USB print job to a queue chosen by its ids: the first job for a key creates that
 * key's factory, later ones reuse it, and all factories share the one port given to the
 * constructor.
 */
#include "services/usb/printer_dispatch.h"

#include "services/usb/libusb_printer_port.h"

namespace client {
namespace LocalPrintDispatch {

PrinterDispatch* PrinterDispatch::m_pInstance = nullptr;

PrinterDispatch* PrinterDispatch::GetInstance() {
  if (!m_pInstance)
    m_pInstance = new PrinterDispatch(std::make_shared<Print::LibusbPrinterPort>());
  return m_pInstance;
}

PrinterDispatch::PrinterDispatch(std::shared_ptr<Print::UsbPrinterPort> port) : m_port(std::move(port)) {}

bool PrinterDispatch::PushScopeToLocal(std::string vid,
                                       std::string pid,
                                       const unsigned char* bytes,
                                       int length,
                                       CefRefPtr<CefMessageRouterBrowserSide::Callback> callback,
                                       CefRefPtr<CefBrowser> browser,
                                       int messageid,
                                       std::string tokenid,
                                       std::string messageScope) {
  // Built before vid and pid are moved from below. A new key gets an empty pointer here, which the
  // next step fills; "12" with "34" and "1" with "234" both give "1234".
  std::unique_ptr<Print::PrintFactory>& factory = m_factories[vid + pid];
  if (!factory)
    factory = std::make_unique<Print::PrintFactory>(m_port);
  Print::PrintTask task;
  task.SetOrder(bytes, length, callback, browser, messageid, std::move(tokenid), std::move(messageScope));
  task.vid = std::move(vid);
  task.pid = std::move(pid);
  // The browser is needed again here, so SetOrder gets a copy of the reference, not a move.
  factory->PushTask(std::move(task), browser);
  // True means the job was handed over, not that it printed.
  return true;
}

}  // namespace LocalPrintDispatch
}  // namespace client
