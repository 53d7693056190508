/*
 * Keeps one NetPrintFactory, and so one worker and one connection, for each address text, made
 * when its first job arrives. Jobs for the same address wait in one queue, while different
 * addresses print side by side. The map has no lock, so the calls must stay on one thread.
 */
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
  // A new address gets an empty slot here, which the reference then fills.
  std::unique_ptr<NetPrint::NetPrintFactory>& factory = m_factories[ip];
  if (!factory)
    factory = std::make_unique<NetPrint::NetPrintFactory>(ip, m_settings);
  NetPrint::PrintTask task;
  task.SetOrder(bytes, length, callback, browser, messageid, std::move(tokenid), std::move(messageScope));
  // Moved only now, as the key and the factory needed the text first.
  task.ip = std::move(ip);
  factory->PushTask(std::move(task), browser);
  return true;
}

}  // namespace NetPrintDispatch
}  // namespace client
