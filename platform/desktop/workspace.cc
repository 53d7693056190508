#include "platform/desktop/workspace.h"

#include <algorithm>
#include <cctype>

namespace platform::desktop {
namespace {

// "scheme:" with a scheme of a letter, then letters, digits, "+", "-" or ".".
bool HasScheme(const std::string& url) {
  const size_t colon = url.find(':');
  if (colon == std::string::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(url[0])))
    return false;
  return std::all_of(url.begin(), url.begin() + colon, [](unsigned char c) {
    return std::isalnum(c) || c == '+' || c == '-' || c == '.';
  });
}

}  // namespace

Workspace* Workspace::sharedWorkspace() {
  static auto* workspace = new Workspace();
  return workspace;
}

bool Workspace::openURL(const std::string& url) {
  openers_.erase(std::remove_if(openers_.begin(), openers_.end(), [](auto& task) { return !task->isRunning(); }),
                 openers_.end());
  if (!HasScheme(url))
    return false;
  CefRefPtr<Task> opener = new Task("xdg-open", {url});
  if (!opener->launch(true))
    return false;
  openers_.push_back(opener);
  return true;
}

}  // namespace platform::desktop
