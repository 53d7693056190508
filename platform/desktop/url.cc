#include "platform/desktop/url.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace platform::desktop {
namespace {

bool AllowedInURL(unsigned char c) {
  return c > 0x20 && c < 0x7f && !std::strchr("\"<>\\^`{|}", c);
}

// "scheme:" with a scheme of a letter, then letters, digits, "+", "-" or ".".
std::string SchemeOf(const std::string& text) {
  const size_t colon = text.find(':');
  if (colon == std::string::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(text[0])))
    return std::string();
  std::string scheme = text.substr(0, colon);
  const bool valid = std::all_of(scheme.begin(), scheme.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '+' || c == '-' || c == '.';
  });
  if (!valid)
    return std::string();
  std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
  return scheme;
}

}  // namespace

std::optional<URL> URLWithString(const std::string& text) {
  if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return AllowedInURL(c); }))
    return std::nullopt;
  return URL{text, SchemeOf(text)};
}

}  // namespace platform::desktop
