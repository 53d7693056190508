// The keys of an OpenGL view as Cocoa's key events. X tells a modifier
// key's press and release apart, and gives the modifiers as they were
// before the key: a flags change carries them as they are after it, which
// is what Cocoa's does.
#include <gtk/gtk.h>

#include "platform/desktop/opengl_view.h"
#include "platform/framework/engine/key_event.h"

namespace platform::desktop {
namespace {

bool IsKeypad(guint keyval) { return keyval >= GDK_KEY_KP_Space && keyval <= GDK_KEY_KP_Equal; }

// The flag a modifier key holds down; 0 for one without a flag of its own.
unsigned FlagOfModifierKey(guint keyval) {
  switch (keyval) {
    case GDK_KEY_Shift_L:
    case GDK_KEY_Shift_R:
      return kEventModifierFlagShift;
    case GDK_KEY_Control_L:
    case GDK_KEY_Control_R:
      return kEventModifierFlagControl;
    case GDK_KEY_Alt_L:
    case GDK_KEY_Alt_R:
    case GDK_KEY_Meta_L:
    case GDK_KEY_Meta_R:
      return kEventModifierFlagOption;
    case GDK_KEY_Super_L:
    case GDK_KEY_Super_R:
    case GDK_KEY_Hyper_L:
    case GDK_KEY_Hyper_R:
      return kEventModifierFlagCommand;
    case GDK_KEY_Caps_Lock:
      return kEventModifierFlagCapsLock;
    default:
      return 0;
  }
}

std::string Utf8Of(guint keyval) {
  const gunichar character = gdk_keyval_to_unicode(keyval);
  if (!character)
    return std::string();
  char text[6];
  return std::string(text, static_cast<size_t>(g_unichar_to_utf8(character, text)));
}

// The key's text with Shift, Caps Lock and Num Lock only, as Cocoa's
// characters ignoring modifiers are.
std::string UnmodifiedText(const GdkEventKey& key) {
  guint keyval = key.keyval;
  GdkKeymap* keymap = gdk_keymap_get_for_display(gdk_window_get_display(key.window));
  gdk_keymap_translate_keyboard_state(keymap, key.hardware_keycode,
                                      GdkModifierType(key.state & (GDK_SHIFT_MASK | GDK_LOCK_MASK | GDK_MOD2_MASK)),
                                      key.group, &keyval, nullptr, nullptr, nullptr);
  return Utf8Of(keyval);
}

}  // namespace

Event OpenGLView::keyEventFrom(const GdkEvent* gdk_event) {
  const GdkEventKey& key = gdk_event->key;
  const bool press = gdk_event->type == GDK_KEY_PRESS;
  Event event = eventFrom(gdk_event, key.is_modifier ? EventType::FlagsChanged
                                     : press          ? EventType::KeyDown
                                                      : EventType::KeyUp);
  event.keyCode = cef_engine::KeyEventOf(key, KEYEVENT_RAWKEYDOWN, false).windows_key_code;
  event.nativeKeyCode = key.hardware_keycode;
  event.gdkEvent = gdk_event;
  if (IsKeypad(key.keyval))
    event.modifierFlags |= kEventModifierFlagNumericPad;
  if (event.type != EventType::FlagsChanged) {
    event.characters = Utf8Of(key.keyval);
    event.charactersIgnoringModifiers = UnmodifiedText(key);
    return event;
  }
  const unsigned flag = FlagOfModifierKey(key.keyval);
  bool held = press;
  if (flag == kEventModifierFlagCapsLock) {
    // X locks at the press that finds Caps Lock off and unlocks at the
    // release of the press that found it on.
    if (press)
      caps_lock_turned_on_ = !(key.state & GDK_LOCK_MASK);
    held = press || caps_lock_turned_on_;
  }
  event.modifierFlags = held ? event.modifierFlags | flag : event.modifierFlags & ~flag;
  return event;
}

bool OpenGLView::isKeypadClearKey(int nativeKeyCode, bool shift, bool numLock) {
  GdkDisplay* display = gdk_display_get_default();
  if (!display || nativeKeyCode <= 0)
    return false;
  GdkKeymap* keymap = gdk_keymap_get_for_display(display);
  const unsigned state = (shift ? GDK_SHIFT_MASK : 0) | (numLock ? GDK_MOD2_MASK : 0);
  guint keyval = 0;
  return gdk_keymap_translate_keyboard_state(keymap, static_cast<guint>(nativeKeyCode), GdkModifierType(state), 0,
                                             &keyval, nullptr, nullptr, nullptr) &&
         keyval == GDK_KEY_KP_Begin;
}

// The input method hears every key of the view; the presses of keys other
// than modifiers it reads inside the view's own key down, which needs to
// know what the input method made of the key.
void OpenGLView::onKeyEvent(const GdkEvent* gdk_event) {
  const Event event = keyEventFrom(gdk_event);
  if (event.type == EventType::KeyDown) {
    keyDown(event);
    return;
  }
  gtk_im_context_filter_keypress(input_method_, const_cast<GdkEventKey*>(&gdk_event->key));
  if (event.type == EventType::FlagsChanged)
    flagsChanged(event);
  else
    keyUp(event);
}

}  // namespace platform::desktop
