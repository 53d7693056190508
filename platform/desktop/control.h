// A view the user works with: when used, it sends its action to its target.
#pragma once

#include <string>

#include "platform/desktop/responder.h"
#include "platform/desktop/view.h"

namespace platform::desktop {

class Control : public View {
 public:
  using View::View;

  // The target is not held: it must outlive its use by the control.
  void setTarget(Responder* target) { target_ = target; }
  Responder* target() const { return target_; }
  void setAction(std::string action) { action_ = std::move(action); }
  const std::string& action() const { return action_; }

  bool isEnabled() const { return enabled_; }
  // A disabled control is greyed out and takes no input.
  void setEnabled(bool enabled);

  // What a click (a button) or the Return key (a text field) does: sends the
  // action to the target. False when disabled or nobody performed it.
  bool performClick();

 private:
  Responder* target_ = nullptr;
  std::string action_;
  bool enabled_ = true;
};

}  // namespace platform::desktop
