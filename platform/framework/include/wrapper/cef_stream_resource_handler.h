// A resource handler that answers with the bytes of a stream.
#pragma once

#include "include/cef_resource_handler.h"
#include "include/cef_stream.h"

class CefStreamResourceHandler : public CefResourceHandler {
 public:
  // Answers status 200 with `mime_type` and the stream's bytes.
  CefStreamResourceHandler(const CefString& mime_type, CefRefPtr<CefStreamReader> stream);

  bool ProcessRequest(CefRefPtr<CefRequest> request, CefRefPtr<CefCallback> callback) override;
  void GetResponseHeaders(CefRefPtr<CefResponse> response, int64_t& response_length,
                          CefString& redirect_url) override;
  bool ReadResponse(void* data_out, int bytes_to_read, int& bytes_read, CefRefPtr<CefCallback> callback) override;
  void Cancel() override {}

 private:
  const CefString mime_type_;
  const CefRefPtr<CefStreamReader> stream_;

  IMPLEMENT_REFCOUNTING(CefStreamResourceHandler);
};
