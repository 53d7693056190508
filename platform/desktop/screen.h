// The screens of the display: one per monitor, the primary monitor being the
// main screen. Their frames are in Cocoa's global coordinates (geometry.h),
// whose origin is the main screen's bottom-left corner; the visible frame is
// the monitor's work area, without the panels and docks the desktop keeps
// along its edges. Without a display there is no screen.
#pragma once

#include <vector>

#include "platform/desktop/geometry.h"

typedef struct _GdkMonitor GdkMonitor;

namespace platform::desktop {

class Screen {
 public:
  // Null without a display.
  static Screen* mainScreen();
  // The main screen first, then the others in the display's order.
  static std::vector<Screen*> screens();

  // What the monitor shows now; both change when the display changes.
  Rect frame() const;
  Rect visibleFrame() const;
  // Device pixels per point.
  double backingScaleFactor() const;

 private:
  explicit Screen(GdkMonitor* monitor);
  static Screen* ForMonitor(GdkMonitor* monitor);

  GdkMonitor* const monitor_;
};

}  // namespace platform::desktop
