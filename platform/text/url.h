// URLs as the engine meets them: origins for same-origin decisions, and
// references resolved against a document's address.
#pragma once

#include <optional>
#include <string>

namespace platform::url {

struct Url {
  std::string scheme;  // Lower case, without ':'.
  bool has_authority = false;
  std::string authority;  // As written, userinfo included.
  std::string host;       // Lower case, userinfo and port removed.
  std::string port;       // Digits as written; empty for the default.
  std::string path;       // From the first '/' up to '?' or '#'.
  std::string query;      // With its '?'; empty when absent.
  std::string fragment;   // With its '#'; empty when absent.
};

// The scheme of "scheme:..." in lower case; empty when the text does not
// begin with one.
std::string Scheme(const std::string& text);

// Only absolute URLs parse; nullopt for relative references and for
// authorities that are not host[:port] with a numeric port.
std::optional<Url> Parse(const std::string& text);

// "scheme://host[:port]" with the scheme's default port left out; empty for
// URLs without a host (file:, data:, about:, anything unparsable), which have
// no origin to share with anyone.
std::string Origin(const std::string& text);

// `reference` resolved against the absolute URL `base`, with "." and ".."
// segments removed. An absolute `reference` is returned as it is.
std::string Resolve(const std::string& base, const std::string& reference);

// Decodes %XX escapes; malformed ones are kept as they are.
std::string PercentDecode(const std::string& text);

// True when a component of the "/"-separated `path` is "..".
bool HasParentComponent(const std::string& path);

}  // namespace platform::url
