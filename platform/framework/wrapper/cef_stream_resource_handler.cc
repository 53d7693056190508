/*
 * Serves a response body from a stream reader, with status 200 and the given MIME type.
 */
#include "include/wrapper/cef_stream_resource_handler.h"

CefStreamResourceHandler::CefStreamResourceHandler(const CefString& mime_type, CefRefPtr<CefStreamReader> stream)
    : mime_type_(mime_type), stream_(stream) {}

bool CefStreamResourceHandler::ProcessRequest(CefRefPtr<CefRequest>, CefRefPtr<CefCallback> callback) {
  // There is nothing to wait for, so the headers are announced at once.
  callback->Continue();
  return true;
}

void CefStreamResourceHandler::GetResponseHeaders(CefRefPtr<CefResponse> response, int64_t& response_length,
                                                  CefString&) {
  response->SetStatus(200);
  response->SetStatusText("OK");
  response->SetMimeType(mime_type_);
  // The length is unknown; the body ends when ReadResponse returns false.
  response_length = -1;
}

bool CefStreamResourceHandler::ReadResponse(void* data_out, int bytes_to_read, int& bytes_read,
                                            CefRefPtr<CefCallback>) {
  bytes_read = 0;
  if (!stream_ || bytes_to_read <= 0)
    return false;
  bytes_read = static_cast<int>(stream_->Read(data_out, 1, static_cast<size_t>(bytes_to_read)));
  // A read of zero bytes ends the response.
  return bytes_read > 0;
}
