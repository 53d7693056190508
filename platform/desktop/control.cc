#include "platform/desktop/control.h"

#include <gtk/gtk.h>

namespace platform::desktop {

void Control::setEnabled(bool enabled) {
  enabled_ = enabled;
  if (contentWidget())
    gtk_widget_set_sensitive(contentWidget(), enabled);
}

bool Control::performClick() {
  if (!enabled_ || !target_ || action_.empty())
    return false;
  CefRefPtr<View> self(this);  // The action may take the control out of its window.
  return target_->tryToPerform(action_, this);
}

}  // namespace platform::desktop
