/*
 * Each conversion cuts its input at the first NUL, then passes it through std::u32string.
 */
#include "shell/string_convert_util.h"

#include "platform/text/utf.h"

std::string ws2s(const std::wstring& wide) {
  // Without a NUL, find gives npos and substr keeps the whole string.
  const std::wstring text = wide.substr(0, wide.find(L'\0'));
  return platform::text::EncodeUtf8(std::u32string(text.begin(), text.end()));
}

std::wstring s2ws(const std::string& bytes) {
  const std::u32string points = platform::text::DecodeUtf8(bytes.substr(0, bytes.find('\0')));
  return std::wstring(points.begin(), points.end());
}
