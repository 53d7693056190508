// An input event of the desktop. The stand-in has no keyboard layout: key
// codes are the browser framework's (Windows) virtual-key codes.
#pragma once

#include <string>

#include "platform/desktop/geometry.h"

typedef union _GdkEvent GdkEvent;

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
  // A modifier key went down or up; `modifierFlags` are as they are after.
  FlagsChanged,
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
// The key is on the numeric keypad.
constexpr unsigned kEventModifierFlagNumericPad = 1u << 21;
// Num Lock is on: Cocoa has no such flag, the keyboards it serves no such
// key; here the keypad's keys type digits only with it.
constexpr unsigned kEventModifierFlagNumLock = 1u << 24;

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
  // Keys from the keyboard: the text of the key without Control or Alt,
  // the keyboard's own code for the key (X's keycode), and the GDK event
  // the desktop's input method reads (valid while the event is handled).
  std::string charactersIgnoringModifiers{};
  int nativeKeyCode = 0;
  const GdkEvent* gdkEvent = nullptr;
};

}  // namespace platform::desktop
