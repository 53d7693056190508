/*
 * Prepares text for JavaScript source: one function replaces substrings in place, the other builds
 * an escaped copy in a single pass over the bytes.
 */
#include "services/js/js_string.h"

#include <cstdio>

void string_replace(std::string& text, const std::string& search, const std::string& replacement) {
  if (search.empty())
    return;
  for (size_t pos = text.find(search); pos != std::string::npos; pos = text.find(search, pos)) {
    text.replace(pos, search.size(), replacement);
    // Going on behind the inserted text lets the loop end even when the replacement contains
    // `search`: "a" to "aa" turns "aa" into "aaaa" and stops.
    pos += replacement.size();
  }
}

namespace client {

std::string EscapeJsString(const std::string& text, char quote) {
  std::string out;
  out.reserve(text.size() + 8);
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\\' || c == static_cast<unsigned char>(quote)) {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c < 0x20 || c == 0x7F) {
      // Backslash, "x", two hex digits and the closing NUL.
      char escaped[5];
      std::snprintf(escaped, sizeof(escaped), "\\x%02X", c);
      out += escaped;
    } else if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
               (static_cast<unsigned char>(text[i + 2]) == 0xA8 || static_cast<unsigned char>(text[i + 2]) == 0xA9)) {
      out += static_cast<unsigned char>(text[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
      // The loop's own step passes the third byte of the separator.
      i += 2;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace client
