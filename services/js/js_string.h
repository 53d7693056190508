// Building the JavaScript statements that the services run in the page.
#pragma once

#include <string>

// Replaces every occurrence of `search` in `text`, left to right; inserted
// text is never searched again. An empty `search` changes nothing.
void string_replace(std::string& text, const std::string& search, const std::string& replacement);

namespace client {

// Escapes `text` for use between two `quote` characters (' or ") of a
// JavaScript string literal: backslash, the quote, line feed (\n), carriage
// return (\r), the other control characters and NUL (\xHH) and the two line
// separators U+2028 and U+2029 (\u2028, \u2029). Nothing in the text can
// then end the literal.
std::string EscapeJsString(const std::string& text, char quote);

}  // namespace client
