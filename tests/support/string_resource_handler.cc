/*
 * Serves a string held in memory as a 200 response: the request is accepted at once and continued
 * from a posted task, the headers then give the exact length, and the reads hand out the body
 * piece by piece, with the offset carried from call to call.
 */
#include "tests/support/string_resource_handler.h"

#include <algorithm>
#include <cstring>

#include "include/wrapper/cef_closure_task.h"

namespace test_support {

StringResourceHandler::StringResourceHandler(std::string body, std::string mime_type)
    : body_(std::move(body)), mime_type_(std::move(mime_type)) {}

bool StringResourceHandler::ProcessRequest(CefRefPtr<CefRequest>, CefRefPtr<CefCallback> callback) {
  CefPostTask(TID_FILE, base::Closure([callback] { callback->Continue(); }));
  return true;
}

void StringResourceHandler::GetResponseHeaders(CefRefPtr<CefResponse> response, int64_t& length, CefString&) {
  response->SetStatus(200);
  response->SetMimeType(mime_type_);
  length = static_cast<int64_t>(body_.size());
}

bool StringResourceHandler::ReadResponse(void* out, int size, int& read, CefRefPtr<CefCallback>) {
  // With 10 bytes left and a `size` of 4, successive reads give 4, 4, 2 and then 0, where the
  // false result ends the body.
  read = static_cast<int>(std::min(static_cast<size_t>(size), body_.size() - offset_));
  std::memcpy(out, body_.data() + offset_, static_cast<size_t>(read));
  offset_ += static_cast<size_t>(read);
  return read > 0;
}

}  // namespace test_support
