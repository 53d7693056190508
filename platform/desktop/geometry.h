// Geometry of the desktop stand-in, in Cocoa's conventions, which every
// class of this folder follows and converts to GDK's at the edge
// (gdk_geometry.h):
// - Lengths are points: GDK's application pixels, which are device pixels
//   unless the display is scaled (backingScaleFactor()).
// - Screen coordinates have their origin at the bottom-left corner of the
//   main screen, and y grows upwards.
// - A view's frame is in its superview's coordinates (also bottom-left
//   origin); its bounds are its own rectangle, at (0, 0) with the frame's size.
// - A window's frame is in screen coordinates and includes what surrounds its
//   content: the window manager's decorations of a titled window, and the
//   menu bar that every window but a borderless one shows (window.h).
// - Every object of the desktop is used on the main thread only, unless its
//   header says otherwise.
#pragma once

namespace platform::desktop {

struct Point {
  double x = 0;
  double y = 0;
};

struct Size {
  double width = 0;
  double height = 0;
};

struct Rect {
  Point origin;
  Size size;

  double minX() const { return origin.x; }
  double minY() const { return origin.y; }
  double maxX() const { return origin.x + size.width; }
  double maxY() const { return origin.y + size.height; }
};

inline Rect MakeRect(double x, double y, double width, double height) { return Rect{{x, y}, {width, height}}; }

inline bool operator==(const Point& a, const Point& b) { return a.x == b.x && a.y == b.y; }
inline bool operator==(const Size& a, const Size& b) { return a.width == b.width && a.height == b.height; }
inline bool operator==(const Rect& a, const Rect& b) { return a.origin == b.origin && a.size == b.size; }
inline bool operator!=(const Rect& a, const Rect& b) { return !(a == b); }

// True when the two rectangles share some area (touching edges do not count).
inline bool RectsIntersect(const Rect& a, const Rect& b) {
  return a.minX() < b.maxX() && b.minX() < a.maxX() && a.minY() < b.maxY() && b.minY() < a.maxY();
}

}  // namespace platform::desktop
