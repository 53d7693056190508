#pragma once

#include <string>

namespace client {

// Hands a web address (http or https, and mailto when allowed) to the
// system's default application; any other scheme is refused, so a page can
// never make the system open a file or run a program. False when refused.
bool OpenInSystemBrowser(const std::string& url, bool allow_mailto);

}  // namespace client
