#include "platform/desktop/screen.h"

#include <map>

#include "platform/desktop/gdk_geometry.h"

namespace platform::desktop {

Screen::Screen(GdkMonitor* monitor) : monitor_(static_cast<GdkMonitor*>(g_object_ref(monitor))) {}

Screen* Screen::ForMonitor(GdkMonitor* monitor) {
  // One Screen per monitor for the life of the process, so that a pointer
  // handed out stays valid when a monitor goes.
  static auto* screens = new std::map<GdkMonitor*, Screen*>();
  Screen*& screen = (*screens)[monitor];
  if (!screen)
    screen = new Screen(monitor);
  return screen;
}

Screen* Screen::mainScreen() {
  GdkMonitor* primary = PrimaryMonitor();
  return primary ? ForMonitor(primary) : nullptr;
}

std::vector<Screen*> Screen::screens() {
  GdkMonitor* primary = PrimaryMonitor();
  if (!primary)
    return {};
  std::vector<Screen*> screens = {ForMonitor(primary)};
  GdkDisplay* display = gdk_monitor_get_display(primary);
  for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
    GdkMonitor* monitor = gdk_display_get_monitor(display, i);
    if (monitor && monitor != primary)
      screens.push_back(ForMonitor(monitor));
  }
  return screens;
}

Rect Screen::frame() const {
  GdkRectangle geometry;
  gdk_monitor_get_geometry(monitor_, &geometry);
  return RectFromGdk(geometry);
}

Rect Screen::visibleFrame() const {
  GdkRectangle workarea;
  gdk_monitor_get_workarea(monitor_, &workarea);
  return RectFromGdk(workarea);
}

double Screen::backingScaleFactor() const { return gdk_monitor_get_scale_factor(monitor_); }

}  // namespace platform::desktop
