// Target-action: controls and menu items name an action ("goBack:") that
// their target performs when they are used.
#pragma once

#include <string>

namespace platform::desktop {

class Responder {
 public:
  // Performs `action` with `sender` (the Control or MenuItem that sent it);
  // false when this object has no such action.
  virtual bool tryToPerform(const std::string& action, void* sender) {
    (void)action, (void)sender;
    return false;
  }

 protected:
  virtual ~Responder() = default;
};

}  // namespace platform::desktop
