// The desktop's services for other applications: opening a URL with the
// application registered for its scheme (xdg-open).
#pragma once

#include <string>
#include <vector>

#include "platform/desktop/task.h"

namespace platform::desktop {

class Workspace {
 public:
  static Workspace* sharedWorkspace();

  // Hands `url` to xdg-open as its one argument; false when the text is no
  // URL with a scheme (so never an option of xdg-open) or xdg-open cannot be
  // started. Returns without waiting for the opener.
  bool openURL(const std::string& url);

 private:
  // Openers still running; each call collects the ended ones.
  std::vector<CefRefPtr<Task>> openers_;
};

}  // namespace platform::desktop
