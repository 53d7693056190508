#include "services/netprint/net_printer_dispatch.h"

namespace client {
namespace NetPrintDispatch {

NetPrinterDispatch* NetPrinterDispatch::m_pInstance = nullptr;

NetPrinterDispatch* NetPrinterDispatch::GetInstance() {
  if (!m_pInstance)
    m_pInstance = new NetPrinterDispatch();
  return m_pInstance;
}

NetPrinterDispatch::NetPrinterDispatch(NetPrint::NetPrintSettings settings) : m_settings(settings) {}

bool NetPrinterDispatch::PushScopeToIP(std::string ip,
                                       const unsigned char* bytes,
                                       int length,
                                       CefRefPtr<CefMessageRouterBrowserSide::Callback> callback,
                                       CefRefPtr<CefBrowser> browser,
                                       int messageid,
                                       std::string tokenid,
                                       std::string messageScope) {
  std::unique_ptr<NetPrint::NetPrintFactory>& factory = m_factories[ip];
  if (!factory)
    factory = std::make_unique<NetPrint::NetPrintFactory>(ip, m_settings);
  NetPrint::PrintTask task;
  task.SetPrintScope(bytes, length);
  task.messageid = messageid;
  task.tokenid = std::move(tokenid);
  task.messageScope = std::move(messageScope);
  task.callback = callback;
  task.browser = browser;
  task.ip = std::move(ip);
  factory->PushTask(std::move(task), browser);
  return true;
}

}  // namespace NetPrintDispatch
}  // namespace client
