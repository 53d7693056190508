// Text crossing between the framework's strings and JavaScriptCore's.
#pragma once

#include <JavaScriptCore/JavaScript.h>

#include "include/cef_string.h"

namespace cef_internal {

// Owns one JSStringRef.
class JsString {
 public:
  explicit JsString(const CefString& text);
  explicit JsString(const char* utf8) : string_(JSStringCreateWithUTF8CString(utf8)) {}
  ~JsString() { JSStringRelease(string_); }
  JsString(const JsString&) = delete;
  JsString& operator=(const JsString&) = delete;

  JSStringRef get() const { return string_; }

 private:
  JSStringRef string_;
};

CefString ToCefString(JSStringRef string);
// The value as JavaScript's String(value) gives it; empty when that throws.
CefString ValueToCefString(JSContextRef ctx, JSValueRef value);

}  // namespace cef_internal
