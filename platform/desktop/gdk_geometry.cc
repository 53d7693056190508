/*
 * Converts rectangles between the two coordinate systems by flipping y about the primary monitor's
 * bottom edge and shifting x by its left edge. Both directions look the monitor up at each call,
 * so a changed layout takes effect with the next conversion.
 */
#include "platform/desktop/gdk_geometry.h"

#include <cmath>

#include "platform/desktop/display.h"

namespace platform::desktop {
namespace {

// The bottom edge of the primary monitor in GDK's coordinates: Cocoa's y = 0.
int BaseLine() {
  GdkMonitor* primary = PrimaryMonitor();
  if (!primary)
    return 0;
  GdkRectangle geometry;
  gdk_monitor_get_geometry(primary, &geometry);
  return geometry.y + geometry.height;
}

int LeftEdge() {
  GdkMonitor* primary = PrimaryMonitor();
  if (!primary)
    return 0;
  GdkRectangle geometry;
  gdk_monitor_get_geometry(primary, &geometry);
  return geometry.x;
}

int Round(double value) { return static_cast<int>(std::lround(value)); }

}  // namespace

GdkMonitor* PrimaryMonitor() {
  if (!HasDisplay())
    return nullptr;
  GdkDisplay* display = gdk_display_get_default();
  if (!display)
    return nullptr;
  GdkMonitor* primary = gdk_display_get_primary_monitor(display);
  // GDK may name no primary monitor; the first one is then used.
  return primary ? primary : gdk_display_get_monitor(display, 0);
}

Rect RectFromGdk(const GdkRectangle& rect) {
  // The bottom edge in GDK becomes the origin's y: with a 1080 high monitor at (0, 0), y = 200 and
  // height = 400 give 1080 - 600 = 480.
  return MakeRect(rect.x - LeftEdge(), BaseLine() - (rect.y + rect.height), rect.width, rect.height);
}

GdkRectangle GdkRectFromRect(const Rect& rect) {
  GdkRectangle converted;
  converted.x = Round(rect.origin.x) + LeftEdge();
  // The reverse starts from the top edge: 1080 - (480 + 400) = 200.
  converted.y = BaseLine() - Round(rect.origin.y + rect.size.height);
  converted.width = Round(rect.size.width);
  converted.height = Round(rect.size.height);
  return converted;
}

}  // namespace platform::desktop
