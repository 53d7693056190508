// An input event of the desktop. The stand-in has no keyboard layout: key
// codes are the browser framework's (Windows) virtual-key codes.
#pragma once

#include <string>

#include "platform/desktop/geometry.h"

namespace platform::desktop {

class Window;

enum class EventType {
  KeyDown,
  KeyUp,
  LeftMouseDown,
  LeftMouseUp,
  RightMouseDown,
  RightMouseUp,
  OtherMouseDown,
  OtherMouseUp,
  MouseMoved,
  LeftMouseDragged,
  RightMouseDragged,
  OtherMouseDragged,
  MouseEntered,
  MouseExited,
  ScrollWheel,
};

// Where a scroll gesture is (Cocoa's values); none for classic wheels.
enum EventPhase : unsigned {
  kEventPhaseNone = 0,
  kEventPhaseBegan = 1,
  kEventPhaseChanged = 4,
  kEventPhaseEnded = 8,
  kEventPhaseCancelled = 16,
};

// Modifier flags, with Cocoa's values.
constexpr unsigned kEventModifierFlagCapsLock = 1u << 16;
constexpr unsigned kEventModifierFlagShift = 1u << 17;
constexpr unsigned kEventModifierFlagControl = 1u << 18;
constexpr unsigned kEventModifierFlagOption = 1u << 19;
constexpr unsigned kEventModifierFlagCommand = 1u << 20;

struct Event {
  EventType type = EventType::KeyDown;
  // The window the event is for; null sends it to the key window.
  Window* window = nullptr;
  int keyCode = 0;
  // The text the key produces (UTF-8); empty for keys without text.
  std::string characters;
  unsigned modifierFlags = 0;
  // Mouse events: where the pointer is in the window (bottom-left origin),
  // and the presses counted for a click.
  Point locationInWindow{};
  int clickCount = 0;
  // Scroll events: the distance in points (positive: towards the top and
  // the left of the content), and the gesture's phase.
  double scrollingDeltaX = 0;
  double scrollingDeltaY = 0;
  EventPhase phase = kEventPhaseNone;
};

}  // namespace platform::desktop
