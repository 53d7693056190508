/*
 * Asks the client whether a page may use geolocation. The answer comes back through a callback
 * object, possibly later, and `request_id` links a cancellation to the request it ends.
 */
#pragma once

#include "include/cef_browser.h"

class CefGeolocationCallback : public virtual CefBaseRefCounted {
 public:
  virtual void Continue(bool allow) = 0;
};

class CefGeolocationHandler : public virtual CefBaseRefCounted {
 public:
  // True: the handler answers through the callback (now or later).
  virtual bool OnRequestGeolocationPermission(CefRefPtr<CefBrowser> browser, const CefString& requesting_url,
                                              int request_id, CefRefPtr<CefGeolocationCallback> callback) {
    (void)browser, (void)requesting_url, (void)request_id, (void)callback;
    // The default declines to answer and never runs the callback.
    return false;
  }
  virtual void OnCancelGeolocationPermission(CefRefPtr<CefBrowser> browser, int request_id) {
    (void)browser, (void)request_id;
  }
};
