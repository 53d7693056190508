/*
 * Parses an address and hands it to the desktop workspace only if its scheme passes the checks.
 */
#include "shell/system_browser.h"

#include "platform/desktop/workspace.h"
#include "platform/text/url.h"

namespace client {

bool OpenInSystemBrowser(const std::string& url, bool allow_mailto) {
  const std::optional<platform::url::Url> parsed = platform::url::Parse(url);
  if (!parsed)
    return false;
  const bool web = (parsed->scheme == "http" || parsed->scheme == "https") && !parsed->host.empty();
  const bool mail = allow_mailto && parsed->scheme == "mailto";
  return (web || mail) && platform::desktop::Workspace::sharedWorkspace()->openURL(url);
}

}  // namespace client
