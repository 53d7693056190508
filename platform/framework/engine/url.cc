/*
 * Cuts URLs into parts with plain string searches and offers two helpers for decoding and checking
 * paths. ParseUrl takes the pieces off in a fixed order: scheme, fragment, query, authority, and
 * what remains is the path. Nothing is decoded on the way, so callers decode the parts they need.
 */
#include "platform/framework/engine/url.h"

#include <algorithm>
#include <cctype>

namespace cef_engine {
namespace {

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

bool IsSchemeChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
}

int HexValue(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

}  // namespace

std::string Url::Origin() const {
  if (host.empty())
    return std::string();
  return scheme + "://" + host + (port.empty() ? "" : ":" + port);
}

bool ParseUrl(const std::string& text, Url& url) {
  const size_t colon = text.find(':');
  if (colon == std::string::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(text[0])) ||
      !std::all_of(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(colon), IsSchemeChar))
    return false;
  // Reset only after the scheme has passed, so a failed parse leaves the caller's `url` untouched.
  url = Url();
  url.scheme = Lower(text.substr(0, colon));
  std::string rest = text.substr(colon + 1);

  const size_t hash = rest.find('#');
  if (hash != std::string::npos) {
    url.fragment = rest.substr(hash + 1);
    rest.resize(hash);
  }
  const size_t question = rest.find('?');
  if (question != std::string::npos) {
    url.query = rest.substr(question + 1);
    rest.resize(question);
  }
  if (rest.compare(0, 2, "//") == 0) {
    rest = rest.substr(2);
    const size_t slash = rest.find('/');
    std::string authority = rest.substr(0, slash);
    rest = slash == std::string::npos ? "/" : rest.substr(slash);
    const size_t at = authority.rfind('@');
    if (at != std::string::npos)
      authority = authority.substr(at + 1);
    const size_t port_colon = authority.rfind(':');
    // A "]" after the last colon means that the colon belongs to an IPv6 address: "[::1]" has no
    // port, "[::1]:8080" has port 8080. The host keeps its brackets.
    if (port_colon != std::string::npos && authority.find(']', port_colon) == std::string::npos) {
      url.port = authority.substr(port_colon + 1);
      authority.resize(port_colon);
    }
    url.host = Lower(authority);
  }
  url.path = rest;
  return true;
}

std::string PercentDecode(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // "%41" becomes 4 * 16 + 1 = 65, "A"; a cut-off "%4" at the end is kept. Decoded text is not
    // looked at again, so "%2541" gives "%41".
    if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

bool HasParentComponent(const std::string& path) {
  size_t start = 0;
  // "a/.." is found in its last component, while "a/..b" has no match. The path is compared as
  // given, so an escaped ".." counts only after PercentDecode.
  while (start <= path.size()) {
    const size_t slash = std::min(path.find('/', start), path.size());
    if (path.compare(start, slash - start, "..") == 0)
      return true;
    start = slash + 1;
  }
  return false;
}

}  // namespace cef_engine
