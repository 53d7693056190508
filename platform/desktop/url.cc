/*
 * Accepts text by its characters alone, so "a%zz" passes, and splits off the scheme.
 */
#include "platform/desktop/url.h"

#include <algorithm>
#include <cstring>

#include "platform/text/url.h"

namespace platform::desktop {
namespace {

bool AllowedInURL(unsigned char c) {
  // A char above 0x7f arrives as 128 to 255, so UTF-8 bytes fail the upper bound.
  return c > 0x20 && c < 0x7f && !std::strchr("\"<>\\^`{|}", c);
}

}  // namespace

std::optional<URL> URLWithString(const std::string& text) {
  if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return AllowedInURL(c); }))
    return std::nullopt;
  return URL{text, platform::url::Scheme(text)};
}

}  // namespace platform::desktop
