/*
 * Translates keys between GDK events and the framework's key records, in both directions. The two
 * directions share the same ranges for letters, digits and function keys and one table for the
 * rest, searched by keyval one way and by key code the other. Several keyvals share a code, so a
 * key sent through both ways may come back as its plainer twin. A record with only a native code
 * is resolved through the display's keymap instead, using its modifiers, so a display must be
 * open.
 */
#include "platform/framework/engine/key_event.h"

#include <gtk/gtk.h>

namespace cef_engine {
namespace {

// One row of the table below. Row order matters: the search by key code takes the first match, so
// 0x0D gives Return rather than KP_Enter, and 0x0C gives Clear rather than KP_Begin.
struct KeyCode {
  unsigned keyval;
  int windows_key_code;
};

// The keys whose framework code is not their letter or digit, each GDK key
// with the code of the key it sits on.
constexpr KeyCode kKeyCodes[] = {
    {GDK_KEY_BackSpace, 0x08},     {GDK_KEY_Tab, 0x09},          {GDK_KEY_ISO_Left_Tab, 0x09},
    {GDK_KEY_KP_Tab, 0x09},        {GDK_KEY_Clear, 0x0C},        {GDK_KEY_Return, 0x0D},
    {GDK_KEY_KP_Enter, 0x0D},      {GDK_KEY_ISO_Enter, 0x0D},    {GDK_KEY_Shift_L, 0x10},
    {GDK_KEY_Shift_R, 0x10},       {GDK_KEY_Control_L, 0x11},    {GDK_KEY_Control_R, 0x11},
    {GDK_KEY_Alt_L, 0x12},         {GDK_KEY_Alt_R, 0x12},        {GDK_KEY_Pause, 0x13},
    {GDK_KEY_Caps_Lock, 0x14},     {GDK_KEY_Escape, 0x1B},       {GDK_KEY_space, 0x20},
    {GDK_KEY_KP_Space, 0x20},      {GDK_KEY_Page_Up, 0x21},      {GDK_KEY_KP_Page_Up, 0x21},
    {GDK_KEY_Page_Down, 0x22},     {GDK_KEY_KP_Page_Down, 0x22}, {GDK_KEY_End, 0x23},
    {GDK_KEY_KP_End, 0x23},        {GDK_KEY_Home, 0x24},         {GDK_KEY_KP_Home, 0x24},
    {GDK_KEY_Left, 0x25},          {GDK_KEY_KP_Left, 0x25},      {GDK_KEY_Up, 0x26},
    {GDK_KEY_KP_Up, 0x26},         {GDK_KEY_Right, 0x27},        {GDK_KEY_KP_Right, 0x27},
    {GDK_KEY_Down, 0x28},          {GDK_KEY_KP_Down, 0x28},      {GDK_KEY_Select, 0x29},
    {GDK_KEY_Print, 0x2A},         {GDK_KEY_Execute, 0x2B},      {GDK_KEY_Insert, 0x2D},
    {GDK_KEY_KP_Insert, 0x2D},     {GDK_KEY_Delete, 0x2E},       {GDK_KEY_KP_Delete, 0x2E},
    {GDK_KEY_Help, 0x2F},          {GDK_KEY_Super_L, 0x5B},      {GDK_KEY_Super_R, 0x5C},
    {GDK_KEY_Menu, 0x5D},          {GDK_KEY_KP_Multiply, 0x6A},  {GDK_KEY_KP_Add, 0x6B},
    {GDK_KEY_KP_Separator, 0x6C},  {GDK_KEY_KP_Subtract, 0x6D},  {GDK_KEY_KP_Decimal, 0x6E},
    {GDK_KEY_KP_Divide, 0x6F},     {GDK_KEY_Num_Lock, 0x90},     {GDK_KEY_Scroll_Lock, 0x91},
    {GDK_KEY_semicolon, 0xBA},     {GDK_KEY_colon, 0xBA},        {GDK_KEY_equal, 0xBB},
    {GDK_KEY_plus, 0xBB},          {GDK_KEY_comma, 0xBC},        {GDK_KEY_less, 0xBC},
    {GDK_KEY_minus, 0xBD},         {GDK_KEY_underscore, 0xBD},   {GDK_KEY_period, 0xBE},
    {GDK_KEY_greater, 0xBE},       {GDK_KEY_slash, 0xBF},        {GDK_KEY_question, 0xBF},
    {GDK_KEY_grave, 0xC0},         {GDK_KEY_asciitilde, 0xC0},   {GDK_KEY_bracketleft, 0xDB},
    {GDK_KEY_braceleft, 0xDB},     {GDK_KEY_backslash, 0xDC},    {GDK_KEY_bar, 0xDC},
    {GDK_KEY_bracketright, 0xDD},  {GDK_KEY_braceright, 0xDD},   {GDK_KEY_apostrophe, 0xDE},
    {GDK_KEY_quotedbl, 0xDE},
    // The keypad's middle key without Num Lock clears, as on Windows.
    {GDK_KEY_KP_Begin, 0x0C},
};

// 0 for a key the framework has no code for.
int WindowsKeyCodeOfKeyval(unsigned keyval) {
  // Both cases of a letter share a code: c and C give 0x43.
  if (keyval >= GDK_KEY_a && keyval <= GDK_KEY_z)
    return 0x41 + static_cast<int>(keyval - GDK_KEY_a);
  if (keyval >= GDK_KEY_A && keyval <= GDK_KEY_Z)
    return 0x41 + static_cast<int>(keyval - GDK_KEY_A);
  if (keyval >= GDK_KEY_0 && keyval <= GDK_KEY_9)
    return 0x30 + static_cast<int>(keyval - GDK_KEY_0);
  // Keypad digits have codes apart from the main row's: KP_5 gives 0x65, 5 gives 0x35.
  if (keyval >= GDK_KEY_KP_0 && keyval <= GDK_KEY_KP_9)
    return 0x60 + static_cast<int>(keyval - GDK_KEY_KP_0);
  if (keyval >= GDK_KEY_F1 && keyval <= GDK_KEY_F24)
    return 0x70 + static_cast<int>(keyval - GDK_KEY_F1);
  for (const KeyCode& code : kKeyCodes) {
    if (code.keyval == keyval)
      return code.windows_key_code;
  }
  return 0;
}

// The reverse of the function above. Letters come back in lower case (0x43 gives c), since Shift
// travels in the event's state. A code with no key, 0 among them, gives GDK_KEY_VoidSymbol.
unsigned KeyvalOfWindowsKeyCode(int code) {
  if (code >= 0x41 && code <= 0x5A)
    return GDK_KEY_a + static_cast<unsigned>(code - 0x41);
  if (code >= 0x30 && code <= 0x39)
    return GDK_KEY_0 + static_cast<unsigned>(code - 0x30);
  if (code >= 0x60 && code <= 0x69)
    return GDK_KEY_KP_0 + static_cast<unsigned>(code - 0x60);
  if (code >= 0x70 && code <= 0x87)
    return GDK_KEY_F1 + static_cast<unsigned>(code - 0x70);
  for (const KeyCode& entry : kKeyCodes) {
    if (entry.windows_key_code == code)
      return entry.keyval;
  }
  return GDK_KEY_VoidSymbol;
}

// The key as it is without modifiers: a shifted digit is its digit's key.
unsigned UnmodifiedKeyval(const GdkEventKey& event) {
  guint keyval = 0;
  GdkKeymap* keymap = gdk_keymap_get_for_display(gdk_display_get_default());
  // The event's group is kept, so the key is read in the layout it was typed in. A keycode the
  // keymap cannot translate leaves the event's own keyval.
  if (!gdk_keymap_translate_keyboard_state(keymap, event.hardware_keycode, static_cast<GdkModifierType>(0),
                                           event.group, &keyval, nullptr, nullptr, nullptr))
    return event.keyval;
  return keyval;
}

// GDK numbers the keypad's keys in one run, which takes in its navigation keys such as KP_Home;
// Num Lock lies outside it.
bool IsKeypad(unsigned keyval) { return keyval >= GDK_KEY_KP_Space && keyval <= GDK_KEY_KP_Equal; }

// GDK's state is the one just before the event. Pressing the left Shift alone therefore gives
// EVENTFLAG_IS_LEFT without EVENTFLAG_SHIFT_DOWN, and releasing it gives both.
uint32_t ModifiersOf(const GdkEventKey& event) {
  struct Flag {
    unsigned state;
    uint32_t flag;
  };
  static const Flag kFlags[] = {
      {GDK_SHIFT_MASK, EVENTFLAG_SHIFT_DOWN},
      {GDK_CONTROL_MASK, EVENTFLAG_CONTROL_DOWN},
      {GDK_MOD1_MASK, EVENTFLAG_ALT_DOWN},
      // The key beside Alt does what Command does on a Mac keyboard.
      {GDK_SUPER_MASK | GDK_MOD4_MASK | GDK_META_MASK, EVENTFLAG_COMMAND_DOWN},
      {GDK_LOCK_MASK, EVENTFLAG_CAPS_LOCK_ON},
      {GDK_MOD2_MASK, EVENTFLAG_NUM_LOCK_ON},
      {GDK_BUTTON1_MASK, EVENTFLAG_LEFT_MOUSE_BUTTON},
      {GDK_BUTTON2_MASK, EVENTFLAG_MIDDLE_MOUSE_BUTTON},
      {GDK_BUTTON3_MASK, EVENTFLAG_RIGHT_MOUSE_BUTTON},
  };
  uint32_t modifiers = EVENTFLAG_NONE;
  for (const Flag& flag : kFlags) {
    // One bit of a row's mask is enough, so Super, Mod4 or Meta each mean Command.
    if (event.state & flag.state)
      modifiers |= flag.flag;
  }
  if (IsKeypad(event.keyval))
    modifiers |= EVENTFLAG_IS_KEY_PAD;
  // Only the modifier keys themselves have a side; other keys get neither flag.
  switch (event.keyval) {
    case GDK_KEY_Shift_L:
    case GDK_KEY_Control_L:
    case GDK_KEY_Alt_L:
    case GDK_KEY_Super_L:
      modifiers |= EVENTFLAG_IS_LEFT;
      break;
    case GDK_KEY_Shift_R:
    case GDK_KEY_Control_R:
    case GDK_KEY_Alt_R:
    case GDK_KEY_Super_R:
      modifiers |= EVENTFLAG_IS_RIGHT;
      break;
    default:
      break;
  }
  return modifiers;
}

// Takes back only the six keyboard modifiers; mouse buttons, keypad and side are dropped. Command
// sets Super and Mod4 together, so a Meta state does not come back as Meta.
GdkModifierType StateOf(uint32_t modifiers) {
  unsigned state = 0;
  if (modifiers & EVENTFLAG_SHIFT_DOWN)
    state |= GDK_SHIFT_MASK;
  if (modifiers & EVENTFLAG_CONTROL_DOWN)
    state |= GDK_CONTROL_MASK;
  if (modifiers & EVENTFLAG_ALT_DOWN)
    state |= GDK_MOD1_MASK;
  if (modifiers & EVENTFLAG_COMMAND_DOWN)
    state |= GDK_SUPER_MASK | GDK_MOD4_MASK;
  if (modifiers & EVENTFLAG_CAPS_LOCK_ON)
    state |= GDK_LOCK_MASK;
  if (modifiers & EVENTFLAG_NUM_LOCK_ON)
    state |= GDK_MOD2_MASK;
  return static_cast<GdkModifierType>(state);
}

// The key `native_key_code` (X's keycode) stands for with the event's
// modifiers, Num Lock among them, as the keyboard would type it.
unsigned KeyvalOfNativeKeyCode(const CefKeyEvent& key, GdkKeymap* keymap) {
  guint keyval = GDK_KEY_VoidSymbol;
  // Group 0 is the keyboard's first layout. Num Lock decides, for example, between KP_7 and
  // KP_Home for the same keycode.
  if (!gdk_keymap_translate_keyboard_state(keymap, static_cast<guint>(key.native_key_code), StateOf(key.modifiers), 0,
                                           &keyval, nullptr, nullptr, nullptr))
    return GDK_KEY_VoidSymbol;
  return keyval;
}

// A record with both codes 0 is not such a key and takes the ordinary path.
bool GivenByNativeKeyCodeOnly(const CefKeyEvent& key) { return !key.windows_key_code && key.native_key_code > 0; }

// A character above 0xFFFF needs two UTF-16 units and the record has room for one, so U+1F600
// becomes 0, the same as no character.
char16_t Utf16Of(gunichar character) { return character > 0xFFFF ? 0 : static_cast<char16_t>(character); }

}  // namespace

CefKeyEvent KeyEventOf(const GdkEventKey& event, cef_key_event_type_t type, bool focus_on_editable_field) {
  CefKeyEvent key;
  key.type = type;
  key.modifiers = ModifiersOf(event);
  key.native_key_code = event.hardware_keycode;
  if (type != KEYEVENT_KEYUP) {
    // Keys that type nothing, such as the arrows, give 0 here.
    key.character = Utf16Of(gdk_keyval_to_unicode(event.keyval));
    key.unmodified_character = Utf16Of(gdk_keyval_to_unicode(UnmodifiedKeyval(event)));
  }
  key.windows_key_code = WindowsKeyCodeOfKeyval(event.keyval);
  // The typed keyval is tried first and the bare key second. On a US layout ':' is in the table
  // and gives 0xBA at once; '!' is not, so its key, 1, gives 0x31.
  if (!key.windows_key_code)
    key.windows_key_code = WindowsKeyCodeOfKeyval(UnmodifiedKeyval(event));
  key.focus_on_editable_field = focus_on_editable_field;
  return key;
}

int WindowsKeyCodeOf(const CefKeyEvent& key) {
  if (!GivenByNativeKeyCodeOnly(key))
    return key.windows_key_code;
  return WindowsKeyCodeOfKeyval(KeyvalOfNativeKeyCode(key, gdk_keymap_get_for_display(gdk_display_get_default())));
}

GdkEvent* NewGdkKeyEvent(const CefKeyEvent& key, GdkWindow* window) {
  if (key.type == KEYEVENT_CHAR || !window)
    return nullptr;
  GdkEvent* event = gdk_event_new(key.type == KEYEVENT_KEYUP ? GDK_KEY_RELEASE : GDK_KEY_PRESS);
  GdkEventKey& gdk_key = event->key;
  // gdk_event_free releases the window, so the event must own a reference to it.
  gdk_key.window = GDK_WINDOW(g_object_ref(window));
  gdk_key.send_event = TRUE;
  gdk_key.time = GDK_CURRENT_TIME;
  gdk_key.state = StateOf(key.modifiers);
  GdkDisplay* display = gdk_window_get_display(window);
  // Control characters do not name their key: for Ctrl+C the character may be 0x03, and the key
  // code 0x43 then leads to c.
  const bool printable = key.character >= 0x20 && key.character != 0x7F;
  // The native code goes first here, even when the record also has a character.
  if (GivenByNativeKeyCodeOnly(key))
    gdk_key.keyval = KeyvalOfNativeKeyCode(key, gdk_keymap_get_for_display(display));
  else
    gdk_key.keyval = printable ? gdk_unicode_to_keyval(key.character) : KeyvalOfWindowsKeyCode(key.windows_key_code);
  gdk_key.hardware_keycode = static_cast<guint16>(key.native_key_code);
  GdkKeymapKey* entries = nullptr;
  gint count = 0;
  // Without a native code, the first key that can produce the keyval supplies the keycode and
  // layout group. Its shift level is not used: the state stays what the record's modifiers say.
  if (!gdk_key.hardware_keycode &&
      gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(display), gdk_key.keyval, &entries, &count) &&
      count > 0) {
    gdk_key.hardware_keycode = static_cast<guint16>(entries[0].keycode);
    gdk_key.group = static_cast<guint8>(entries[0].group);
  }
  // `entries` is still null when the lookup was skipped, which g_free accepts.
  g_free(entries);
  // gdk_event_new sets no device, and GTK 3 expects a key event to have one.
  gdk_event_set_device(event, gdk_seat_get_keyboard(gdk_display_get_default_seat(display)));
  return event;
}

}  // namespace cef_engine
