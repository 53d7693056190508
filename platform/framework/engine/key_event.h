// Key events between GDK and the framework: the framework's record of a key
// from the event the web view got, and a GDK event from a key the desktop
// sends. UI thread.
#pragma once

#include "include/internal/cef_window_info.h"

typedef union _GdkEvent GdkEvent;
typedef struct _GdkEventKey GdkEventKey;
typedef struct _GdkWindow GdkWindow;

namespace cef_engine {

// `type` is KEYEVENT_RAWKEYDOWN for a press and KEYEVENT_KEYUP for a
// release; a press carries the character it types, a release none.
CefKeyEvent KeyEventOf(const GdkEventKey& event, cef_key_event_type_t type, bool focus_on_editable_field);
// The event's key code; for a key given by its native code only (X's
// keycode, key code 0), the code of the key it stands for.
int WindowsKeyCodeOf(const CefKeyEvent& event);
// A new press or release for `window` (the caller frees it with
// gdk_event_free); null for a character event, which no GDK event carries:
// the press types its character. A key given by its native code only is
// the key that code stands for.
GdkEvent* NewGdkKeyEvent(const CefKeyEvent& event, GdkWindow* window);

}  // namespace cef_engine
