// What every print job carries, whichever road (USB or network) prints it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "include/cef_browser.h"
#include "include/wrapper/cef_message_router.h"

namespace client {

struct PrintJob {
  // Takes in what the order gave, copying the bytes.
  void SetOrder(const unsigned char* bytes,
                int length,
                CefRefPtr<CefMessageRouterBrowserSide::Callback> callback,
                CefRefPtr<CefBrowser> browser,
                int messageid,
                std::string tokenid,
                std::string messageScope);
  // Copies `length` bytes in; copies of the job share them.
  void SetPrintScope(const unsigned char* bytes, int length);
  const unsigned char* Bytes() const;
  int Length() const;

  // -1 when the page wants no reply.
  int messageid = -1;
  std::string tokenid;
  std::string messageScope;
  // Kept with the job for its life; the query is answered by the handler.
  CefRefPtr<CefMessageRouterBrowserSide::Callback> callback;
  // The browser whose page queued the job: its outcome goes there.
  CefRefPtr<CefBrowser> browser;

 private:
  std::shared_ptr<const std::vector<unsigned char>> m_bytes;
};

}  // namespace client
