/*
 * Converts between the stored UTF-16 text and UTF-8 or wide strings, going through whole code
 * points each way.
 */
#include "include/cef_string.h"

#include "platform/text/utf.h"

namespace text = platform::text;

std::string CefString::ToString() const { return text::EncodeUtf8(text::DecodeUtf16(str_)); }

std::wstring CefString::ToWString() const {
  const std::u32string points = text::DecodeUtf16(str_);
  // Each code point becomes one wchar_t, which relies on wchar_t being 32 bits wide.
  return std::wstring(points.begin(), points.end());
}

void CefString::FromString(const std::string& utf8) { str_ = text::EncodeUtf16(text::DecodeUtf8(utf8)); }

void CefString::FromWString(const std::wstring& wide) {
  str_ = text::EncodeUtf16(std::u32string(wide.begin(), wide.end()));
}
