/*
 * Opens URLs by launching xdg-open tasks and holds each launched one until a later call finds it
 * ended.
 */
#include "platform/desktop/workspace.h"

#include <algorithm>

#include "platform/desktop/url.h"

namespace platform::desktop {

Workspace* Workspace::sharedWorkspace() {
  static auto* workspace = new Workspace();
  return workspace;
}

bool Workspace::openURL(const std::string& url) {
  // Pruning comes before validation, so even a call that returns false drops the openers that have
  // ended.
  openers_.erase(std::remove_if(openers_.begin(), openers_.end(), [](auto& task) { return !task->isRunning(); }),
                 openers_.end());
  const std::optional<URL> parsed = URLWithString(url);
  if (!parsed || parsed->scheme.empty())
    return false;
  CefRefPtr<Task> opener = new Task("xdg-open", {url});
  if (!opener->launch(true))
    return false;
  openers_.push_back(opener);
  return true;
}

}  // namespace platform::desktop
