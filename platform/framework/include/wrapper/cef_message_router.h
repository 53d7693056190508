// The message router: the page's asynchronous query function and the
// browser-side handlers that answer it.
#pragma once

#include <cstdint>
#include <set>

#include "include/cef_browser.h"

struct CefMessageRouterConfig {
  CefMessageRouterConfig() : js_query_function("cefQuery"), js_cancel_function("cefQueryCancel") {}
  // Bound as members of `window` in every script context.
  CefString js_query_function;
  CefString js_cancel_function;
};

class CefMessageRouterBrowserSide : public virtual CefBaseRefCounted {
 public:
  // Answers one query. May be called on any thread; the answer travels to
  // the UI thread and on to the page. A non-persistent query takes only its
  // first answer; later ones are dropped.
  class Callback : public virtual CefBaseRefCounted {
   public:
    virtual void Success(const CefString& response) = 0;
    virtual void Failure(int error_code, const CefString& error_message) = 0;
  };

  class Handler {
   public:
    using Callback = CefMessageRouterBrowserSide::Callback;

    virtual ~Handler() = default;
    // UI thread. True claims the query; false leaves it to the next handler.
    virtual bool OnQuery(CefRefPtr<CefBrowser> browser,
                         CefRefPtr<CefFrame> frame,
                         int64_t query_id,
                         const CefString& request,
                         bool persistent,
                         CefRefPtr<Callback> callback) {
      (void)browser, (void)frame, (void)query_id, (void)request, (void)persistent, (void)callback;
      return false;
    }
    // The page cancelled the query, or its frame or browser went away.
    virtual void OnQueryCanceled(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, int64_t query_id) {
      (void)browser, (void)frame, (void)query_id;
    }
  };
};
