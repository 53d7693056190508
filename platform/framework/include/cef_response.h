/*
 * Holds what came back for a request as plain stored values: a producer such as a resource handler
 * fills a CefResponse through its setters, and consumers read it through the getters. The setters
 * are independent of one another, so setting a status leaves the status text and the error
 * untouched.
 */
#pragma once

#include <map>

#include "include/base/cef_ref_counted.h"
#include "include/cef_string.h"
#include "include/cef_load_handler.h"

// The response to a request: status, MIME type and headers.
class CefResponse : public virtual CefBaseRefCounted {
 public:
  using HeaderMap = std::multimap<CefString, CefString>;

  static CefRefPtr<CefResponse> Create();

  bool IsReadOnly() { return false; }
  cef_errorcode_t GetError() { return error_; }
  void SetError(cef_errorcode_t error) { error_ = error; }
  int GetStatus() { return status_; }
  void SetStatus(int status) { status_ = status; }
  CefString GetStatusText() { return status_text_; }
  void SetStatusText(const CefString& status_text) { status_text_ = status_text; }
  CefString GetMimeType() { return mime_type_; }
  void SetMimeType(const CefString& mime_type) { mime_type_ = mime_type; }
  CefString GetHeader(const CefString& name);
  void GetHeaderMap(HeaderMap& header_map) { header_map = headers_; }
  void SetHeaderMap(const HeaderMap& header_map) { headers_ = header_map; }

 private:
  CefResponse() = default;

  cef_errorcode_t error_ = ERR_NONE;
  // 0 is not a valid HTTP status, so it shows that SetStatus has not yet been given a real one.
  int status_ = 0;
  CefString status_text_;
  CefString mime_type_;
  HeaderMap headers_;

  IMPLEMENT_REFCOUNTING(CefResponse);
};
