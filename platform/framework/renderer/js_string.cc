/*
 * Copies text between CefString and JavaScriptCore strings as UTF-16, with explicit lengths.
 */
#include "platform/framework/renderer/js_string.h"

#include <string>

namespace cef_internal {

JsString::JsString(const CefString& text)
    : string_(JSStringCreateWithCharacters(reinterpret_cast<const JSChar*>(text.c_str()), text.length())) {}

CefString ToCefString(JSStringRef string) {
  const JSChar* characters = JSStringGetCharactersPtr(string);
  // JavaScriptCore's characters carry no terminating null, hence the length.
  return CefString(std::u16string(reinterpret_cast<const char16_t*>(characters), JSStringGetLength(string)));
}

CefString ValueToCefString(JSContextRef ctx, JSValueRef value) {
  JSValueRef exception = nullptr;
  // The conversion may run page code such as toString(); if that throws, string is null.
  JSStringRef string = JSValueToStringCopy(ctx, value, &exception);
  if (!string)
    return CefString();
  CefString text = ToCefString(string);
  JSStringRelease(string);
  return text;
}

}  // namespace cef_internal
