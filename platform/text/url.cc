/*
 * Splits absolute URLs into parts and builds other answers from those parts. Parse() finds the
 * scheme, cuts off fragment and query, then lets SplitAuthority() fill host and port; Origin() and
 * Resolve() work from its result. SchemeLength() decides for all of them what counts as absolute.
 * PercentDecode() and HasParentComponent() work on plain strings without parsing a URL. No state
 * is kept between calls.
 */
#include "platform/text/url.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace platform::url {
namespace {

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// Length of the "scheme:" prefix without the colon; 0 when there is none.
size_t SchemeLength(const std::string& text) {
  // The first character must be a letter, so "//host", "/a:b" and "1:2" have no scheme.
  if (text.empty() || !std::isalpha(static_cast<unsigned char>(text[0])))
    return 0;
  for (size_t i = 1; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == ':')
      return i;
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.')
      return 0;
  }
  return 0;
}

const char* DefaultPort(const std::string& scheme) {
  if (scheme == "http" || scheme == "ws")
    return "80";
  if (scheme == "https" || scheme == "wss")
    return "443";
  if (scheme == "ftp")
    return "21";
  return nullptr;
}

bool SplitAuthority(Url& url) {
  std::string host_port = url.authority;
  const size_t at = host_port.rfind('@');
  if (at != std::string::npos)
    host_port.erase(0, at + 1);
  size_t colon = std::string::npos;
  // A bracketed IPv6 host holds colons of its own, so the port's colon counts only right after
  // ']': in "[::1]:8080" it is at index 5.
  if (!host_port.empty() && host_port[0] == '[') {
    const size_t close = host_port.find(']');
    if (close == std::string::npos)
      return false;
    if (close + 1 < host_port.size()) {
      if (host_port[close + 1] != ':')
        return false;
      colon = close + 1;
    }
  } else {
    colon = host_port.find(':');
  }
  url.host = Lower(host_port.substr(0, colon));
  if (colon == std::string::npos)
    return true;
  url.port = host_port.substr(colon + 1);
  // At most five characters, all digits, get past this test, so std::stoi below cannot throw for a
  // number too large for int.
  if (url.port.size() > 5 ||
      !std::all_of(url.port.begin(), url.port.end(), [](unsigned char c) { return std::isdigit(c); }))
    return false;
  if (!url.port.empty() && std::stoi(url.port) > 65535)
    return false;
  const char* default_port = DefaultPort(url.scheme);
  if (default_port && url.port == default_port)
    url.port.clear();
  return true;
}

// RFC 3986, 5.2.4.
std::string RemoveDotSegments(const std::string& path) {
  std::vector<std::string> segments;
  // Starts behind the leading slash, which the path must have.
  size_t start = 1;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos)
      end = path.size();
    const std::string segment = path.substr(start, end - start);
    const bool last = end == path.size();
    // A ".." with nothing left to remove is dropped, so "/../a" becomes "/a".
    if (segment == "..") {
      if (!segments.empty())
        segments.pop_back();
      // A final ".." or "." names a folder, so an empty last segment keeps the slash: "/a/b/.."
      // becomes "/a/".
      if (last)
        segments.emplace_back();
    } else if (segment == ".") {
      if (last)
        segments.emplace_back();
    } else {
      segments.push_back(segment);
    }
    start = end + 1;
  }
  std::string result;
  for (const std::string& segment : segments)
    result += "/" + segment;
  return result.empty() ? "/" : result;
}

std::string Prefix(const Url& url) {
  return url.scheme + ":" + (url.has_authority ? "//" + url.authority : std::string());
}

int HexValue(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

}  // namespace

std::string Scheme(const std::string& text) { return Lower(text.substr(0, SchemeLength(text))); }

std::optional<Url> Parse(const std::string& text) {
  const size_t scheme_length = SchemeLength(text);
  if (scheme_length == 0)
    return std::nullopt;
  Url url;
  url.scheme = Lower(text.substr(0, scheme_length));
  std::string rest = text.substr(scheme_length + 1);
  const size_t hash = rest.find('#');
  if (hash != std::string::npos) {
    url.fragment = rest.substr(hash);
    rest.erase(hash);
  }
  const size_t question = rest.find('?');
  if (question != std::string::npos) {
    url.query = rest.substr(question);
    rest.erase(question);
  }
  if (rest.compare(0, 2, "//") == 0) {
    url.has_authority = true;
    // A backslash ends the authority as a slash does, as browsers read it.
    const size_t end = rest.find_first_of("/\\", 2);
    url.authority = rest.substr(2, end == std::string::npos ? std::string::npos : end - 2);
    url.path = end == std::string::npos ? std::string() : rest.substr(end);
    if (!SplitAuthority(url))
      return std::nullopt;
  } else {
    url.path = rest;
  }
  return url;
}

std::string Origin(const std::string& text) {
  const std::optional<Url> url = Parse(text);
  if (!url || !url->has_authority || url->host.empty() || url->scheme == "file")
    return std::string();
  return url->scheme + "://" + url->host + (url->port.empty() ? std::string() : ":" + url->port);
}

std::string Resolve(const std::string& base, const std::string& reference) {
  if (SchemeLength(reference) != 0)
    return reference;
  const std::optional<Url> parsed = Parse(base);
  if (!parsed)
    return reference;
  const Url& url = *parsed;
  if (reference.empty())
    return Prefix(url) + url.path + url.query;
  if (reference.compare(0, 2, "//") == 0)
    return url.scheme + ":" + reference;
  if (reference[0] == '#')
    return Prefix(url) + url.path + url.query + reference;
  if (reference[0] == '?')
    return Prefix(url) + url.path + reference;
  if (!url.has_authority)
    return reference;

  const size_t tail = reference.find_first_of("?#");
  const std::string reference_path = reference.substr(0, tail);
  const std::string reference_tail = tail == std::string::npos ? std::string() : reference.substr(tail);
  std::string path;
  // reference_path is not empty here, as references that start with '?' or '#' have returned
  // above.
  if (reference_path[0] == '/') {
    path = reference_path;
  } else {
    const size_t slash = url.path.rfind('/');
    // The last segment of the base path gives way to the reference: "/a/b.html" with "../c" makes
    // "/a/../c", then "/c". An empty base path counts as "/".
    path = (slash == std::string::npos ? std::string("/") : url.path.substr(0, slash + 1)) + reference_path;
  }
  return Prefix(url) + RemoveDotSegments(path) + reference_tail;
}

std::string PercentDecode(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // Both digits must exist and be hexadecimal, or the '%' is copied as it stands. The result is
    // not decoded again: "%2541" gives "%41".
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
  while (start <= path.size()) {
    // min() turns npos into the end of the text, so the last component is tested too. Whole
    // components are compared: "a/.." matches, "..a" does not.
    const size_t slash = std::min(path.find('/', start), path.size());
    if (path.compare(start, slash - start, "..") == 0)
      return true;
    start = slash + 1;
  }
  return false;
}

}  // namespace platform::url
