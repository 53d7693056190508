#pragma once

#include <string>

#include "include/cef_resource_handler.h"

namespace test_support {

// Answers a request with a fixed body. The headers are announced later, from
// the framework's FILE thread, as a handler waiting for its data would.
class StringResourceHandler : public CefResourceHandler {
 public:
  explicit StringResourceHandler(std::string body, std::string mime_type = "text/html");

  bool ProcessRequest(CefRefPtr<CefRequest> request, CefRefPtr<CefCallback> callback) override;
  void GetResponseHeaders(CefRefPtr<CefResponse> response, int64_t& length, CefString& redirect_url) override;
  bool ReadResponse(void* out, int size, int& read, CefRefPtr<CefCallback> callback) override;
  void Cancel() override {}

 private:
  const std::string body_;
  const std::string mime_type_;
  size_t offset_ = 0;

  IMPLEMENT_REFCOUNTING(StringResourceHandler);
};

}  // namespace test_support
