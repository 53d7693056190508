// Hands network print jobs to the queue of their printer address.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "services/netprint/net_print_factory.h"

namespace client {
namespace NetPrintDispatch {

class NetPrinterDispatch {
 public:
  // The process-wide dispatcher on port 9100: made on first use, never
  // deleted. UI thread.
  static NetPrinterDispatch* m_pInstance;
  static NetPrinterDispatch* GetInstance();

  explicit NetPrinterDispatch(NetPrint::NetPrintSettings settings = NetPrint::NetPrintSettings());
  // Stood in for where jobs must not reach a printer.
  virtual ~NetPrinterDispatch() = default;

  // UI thread. The address text is the key as the order wrote it. Copies
  // the bytes.
  virtual bool PushScopeToIP(std::string ip,
                             const unsigned char* bytes,
                             int length,
                             CefRefPtr<CefMessageRouterBrowserSide::Callback> callback,
                             CefRefPtr<CefBrowser> browser,
                             int messageid,
                             std::string tokenid,
                             std::string messageScope);

 private:
  const NetPrint::NetPrintSettings m_settings;
  std::map<std::string, std::unique_ptr<NetPrint::NetPrintFactory>> m_factories;
};

}  // namespace NetPrintDispatch
}  // namespace client
