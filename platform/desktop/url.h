#pragma once

#include <optional>
#include <string>

namespace platform::desktop {

struct URL {
  std::string absoluteString;
  // Lower case; empty for a URL without one ("example.com/a").
  std::string scheme;
};

// Reads `text` as a URL (URLWithString:): none for the empty text and for
// text with characters a URL cannot hold unescaped (blanks, quotes, angle
// brackets, controls, non-ASCII...).
std::optional<URL> URLWithString(const std::string& text);

}  // namespace platform::desktop
