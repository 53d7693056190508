// Between Cocoa's global coordinates (bottom-left origin at the main screen,
// y upwards) and GDK's (top-left origin of the display, y downwards). With no
// display the two are taken to meet at the origin.
#pragma once

#include <gdk/gdk.h>

#include "platform/desktop/geometry.h"

namespace platform::desktop {

// The monitor that Cocoa's coordinates start from; null without a display.
GdkMonitor* PrimaryMonitor();

Rect RectFromGdk(const GdkRectangle& rect);
GdkRectangle GdkRectFromRect(const Rect& rect);

}  // namespace platform::desktop
