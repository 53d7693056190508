// The parts of a URL the engine routes by: "scheme://host:port/path?query#fragment".
#pragma once

#include <string>

namespace cef_engine {

struct Url {
  std::string scheme;  // lower case
  std::string host;    // lower case
  std::string port;
  std::string path;    // with its leading "/", percent escapes kept
  std::string query;
  std::string fragment;

  // "scheme://host[:port]"; empty when the URL has no host.
  std::string Origin() const;
};

// False when `text` has no "scheme:" prefix.
bool ParseUrl(const std::string& text, Url& url);

// Decodes %XX escapes; malformed ones are kept as they are.
std::string PercentDecode(const std::string& text);

// True when a component of the "/"-separated `path` is "..".
bool HasParentComponent(const std::string& path);

}  // namespace cef_engine
