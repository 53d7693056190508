#include "platform/desktop/control.h"

namespace platform::desktop {

bool Control::performClick() {
  if (!enabled_ || !target_ || action_.empty())
    return false;
  CefRefPtr<View> self(this);  // The action may take the control out of its window.
  return target_->tryToPerform(action_, this);
}

}  // namespace platform::desktop
