#include "platform/desktop/screen.h"

#include <gdk/gdk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

#include <map>
#include <optional>

#include "platform/desktop/gdk_geometry.h"

namespace platform::desktop {
namespace {

// A CARDINAL list property of the root window; empty when there is none.
std::vector<long> RootCardinals(GdkDisplay* display, const char* name) {
  GdkWindow* root = gdk_screen_get_root_window(gdk_display_get_default_screen(display));
  GdkAtom type;
  gint format = 0, length = 0;
  guchar* data = nullptr;
  std::vector<long> values;
  if (gdk_property_get(root, gdk_atom_intern(name, FALSE), gdk_atom_intern_static_string("CARDINAL"), 0, 1024,
                       FALSE, &type, &format, &length, &data) &&
      format == 32) {
    // Xlib hands 32-bit items over as longs.
    const long* items = reinterpret_cast<const long*>(data);
    values.assign(items, items + length / sizeof(long));
  }
  g_free(data);
  return values;
}

// The work area the window manager announces for the current desktop. GDK
// reports the whole monitor instead while a window of this process is full
// screen on it, which would make the visible frame follow the window's own
// state.
std::optional<GdkRectangle> AnnouncedWorkArea(GdkMonitor* monitor) {
  GdkDisplay* display = gdk_monitor_get_display(monitor);
#ifdef GDK_WINDOWING_X11
  if (monitor != PrimaryMonitor() || !GDK_IS_X11_DISPLAY(display))
    return std::nullopt;
#else
  return std::nullopt;
#endif
  const std::vector<long> desktop = RootCardinals(display, "_NET_CURRENT_DESKTOP");
  const std::vector<long> areas = RootCardinals(display, "_NET_WORKAREA");
  const size_t index = desktop.empty() ? 0 : static_cast<size_t>(desktop[0]);
  if (areas.size() < 4 * (index + 1))
    return std::nullopt;
  const long* area = &areas[4 * index];
  GdkRectangle workarea{int(area[0]), int(area[1]), int(area[2]), int(area[3])};
  GdkRectangle geometry;
  gdk_monitor_get_geometry(monitor, &geometry);
  if (!gdk_rectangle_intersect(&geometry, &workarea, &workarea))
    return std::nullopt;
  return workarea;
}

}  // namespace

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
  if (const std::optional<GdkRectangle> announced = AnnouncedWorkArea(monitor_))
    return RectFromGdk(*announced);
  GdkRectangle workarea;
  gdk_monitor_get_workarea(monitor_, &workarea);
  return RectFromGdk(workarea);
}

double Screen::backingScaleFactor() const { return gdk_monitor_get_scale_factor(monitor_); }

}  // namespace platform::desktop
