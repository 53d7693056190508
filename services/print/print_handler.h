// The query handler of print requests: {"Printer": {...}} asks, in one go,
// for the attached USB printers, saves or reads back the page's printer list
// (Print.ini in the data folder) and queues USB and network print orders.
#pragma once

#include <json/json.h>

#include <set>

#include "include/wrapper/cef_message_router.h"

namespace client {

namespace LocalPrintDispatch {
class PrinterDispatch;
}
namespace NetPrintDispatch {
class NetPrinterDispatch;
}

namespace Print {

class PrintManger;

class Handler : public CefMessageRouterBrowserSide::Handler {
 public:
  // Works with the process-wide printer manager and dispatchers, each made
  // when a request first needs it.
  Handler() = default;
  // Works with the given ones, which must outlive it.
  Handler(PrintManger* manager,
          LocalPrintDispatch::PrinterDispatch* usb_dispatch,
          NetPrintDispatch::NetPrinterDispatch* net_dispatch);

  // Claims every request holding "Printer" except a window command and a
  // JSON object without a "Printer" member, which are left to the others.
  // Answers at once, or, when the printer list is asked for, from the
  // framework's file thread once it is read; print outcomes reach the page
  // later through page calls.
  bool OnQuery(CefRefPtr<CefBrowser> browser,
               CefRefPtr<CefFrame> frame,
               int64_t query_id,
               const CefString& request,
               bool persistent,
               CefRefPtr<Callback> callback) override;

 private:
  PrintManger* m_manager = nullptr;
  LocalPrintDispatch::PrinterDispatch* m_usbDispatch = nullptr;
  NetPrintDispatch::NetPrinterDispatch* m_netDispatch = nullptr;
};

// Adds one print handler to `handlers`; the caller owns it.
void CreateMessageHandlers(std::set<CefMessageRouterBrowserSide::Handler*>& handlers);

// Queue the USB and the network orders of `orders` (an array; anything else
// holds none) in array order. An order whose "control" is not a string of
// Base64 is skipped. Always true.
bool PrintOrderExec(const Json::Value& orders,
                    CefRefPtr<CefBrowser> browser,
                    CefRefPtr<CefMessageRouterBrowserSide::Callback> callback,
                    LocalPrintDispatch::PrinterDispatch* dispatch);
bool NETPrintOrderExec(const Json::Value& orders,
                       CefRefPtr<CefBrowser> browser,
                       CefRefPtr<CefMessageRouterBrowserSide::Callback> callback,
                       NetPrintDispatch::NetPrinterDispatch* dispatch);

}  // namespace Print
}  // namespace client
