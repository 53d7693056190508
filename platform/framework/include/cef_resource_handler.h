#pragma once

#include <cstdint>

#include "include/cef_callback.h"
#include "include/cef_cookie.h"
#include "include/cef_request.h"
#include "include/cef_response.h"

// Answers one request in place of the network. Called on the IO thread.
class CefResourceHandler : public virtual CefBaseRefCounted {
 public:
  // True to handle the request; call `callback->Continue()` once the
  // response headers are available (or Cancel()).
  virtual bool ProcessRequest(CefRefPtr<CefRequest> request, CefRefPtr<CefCallback> callback) = 0;
  // `response_length` -1 when unknown; a non-empty `redirect_url` redirects.
  virtual void GetResponseHeaders(CefRefPtr<CefResponse> response, int64_t& response_length,
                                  CefString& redirect_url) = 0;
  // Copies at most `bytes_to_read` bytes. False with `bytes_read` 0 ends the
  // response; true with `bytes_read` 0 means call `callback->Continue()`
  // later when more data is there.
  virtual bool ReadResponse(void* data_out, int bytes_to_read, int& bytes_read, CefRefPtr<CefCallback> callback) = 0;
  virtual bool CanGetCookie(const struct CefCookie& cookie) {
    (void)cookie;
    return true;
  }
  virtual bool CanSetCookie(const struct CefCookie& cookie) {
    (void)cookie;
    return true;
  }
  virtual void Cancel() = 0;
};
