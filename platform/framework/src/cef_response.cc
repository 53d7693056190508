/*
 * Creates responses and looks up a header by name, giving an empty string when absent.
 */
#include "include/cef_response.h"

CefRefPtr<CefResponse> CefResponse::Create() { return new CefResponse(); }

CefString CefResponse::GetHeader(const CefString& name) {
  auto it = headers_.find(name);
  return it == headers_.end() ? CefString() : it->second;
}
