// An input event of the desktop. The stand-in has no keyboard layout: key
// codes are the browser framework's (Windows) virtual-key codes.
#pragma once

#include <string>

namespace platform::desktop {

class Window;

enum class EventType { KeyDown, KeyUp };

// Modifier flags, with Cocoa's values.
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
};

}  // namespace platform::desktop
