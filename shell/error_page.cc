#include "shell/error_page.h"

#include <cctype>
#include <cstdio>

#include "shell/resource_util.h"

namespace client {
namespace {

// Percent-encodes what a path may hold but a URL may not (blanks in the
// bundle's folder names, for one).
std::string EncodePath(const std::string& path) {
  std::string out;
  for (unsigned char c : path) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      char escaped[4];
      std::snprintf(escaped, sizeof(escaped), "%%%02X", c);
      out += escaped;
    }
  }
  return out;
}

}  // namespace

std::string ErrorPageUrl() {
  std::string dir;
  if (!GetResourceDir(dir))
    return std::string();
  return "file://" + EncodePath(dir) + "/error/error.html";
}

bool IsErrorPageUrl(const std::string& url) {
  const std::string error_page = ErrorPageUrl();
  return !error_page.empty() && url == error_page;
}

void LoadErrorPage(CefRefPtr<CefFrame> frame) {
  const std::string url = ErrorPageUrl();
  if (frame && !url.empty())
    frame->LoadURL(url);
}

}  // namespace client
