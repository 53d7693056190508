/*
 * Gathers the plain records and codes that describe windows, popups, input, drags and context
 * menus between a client and the framework. A client fills a CefWindowInfo, usually through one of
 * its two setters, and the framework writes the browser's own view back into it. The enums come in
 * two sorts: running numbers, of which one applies at a time, and bit masks for event flags, drag
 * operations and menu types, which are combined with | and tested with &.
 */
#pragma once

#include "include/cef_string.h"
#include "include/internal/cef_types.h"

// A native view of the desktop; opaque to the framework.
using CefWindowHandle = void*;

// Where a new browser lives: a child view of `parent_view`, or windowless.
struct CefWindowInfo {
  CefString window_name;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  int hidden = 0;
  CefWindowHandle parent_view = nullptr;
  int windowless_rendering_enabled = 0;
  // Set by the framework: the browser's own view.
  CefWindowHandle view = nullptr;

  // Sets only the parent and the bounds. The windowless flag keeps its value, so a child view
  // needs a record in which that flag is still 0.
  void SetAsChild(CefWindowHandle parent, int x_val, int y_val, int w, int h) {
    parent_view = parent, x = x_val, y = y_val, width = w, height = h;
  }
  // Leaves the bounds as they are.
  void SetAsWindowless(CefWindowHandle parent) {
    windowless_rendering_enabled = 1;
    parent_view = parent;
  }
};

// What a page asked for in window.open.
struct CefPopupFeatures {
  // Each number has a flag beside it, since 0 is also a valid request: x = 0 with xSet = 1 asks
  // for the left edge, while xSet = 0 means no position was asked for.
  int x = 0, xSet = 0, y = 0, ySet = 0;
  int width = 0, widthSet = 0, height = 0, heightSet = 0;
  int menuBarVisible = 1, statusBarVisible = 1, toolBarVisible = 1, scrollbarsVisible = 1;
};

enum cef_window_open_disposition_t {
  WOD_UNKNOWN,
  WOD_CURRENT_TAB,
  WOD_SINGLETON_TAB,
  WOD_NEW_FOREGROUND_TAB,
  WOD_NEW_BACKGROUND_TAB,
  WOD_NEW_POPUP,
  WOD_NEW_WINDOW,
  WOD_SAVE_TO_DISK,
  WOD_OFF_THE_RECORD,
  WOD_IGNORE_ACTION,
};

enum cef_termination_status_t {
  TS_ABNORMAL_TERMINATION,
  TS_PROCESS_WAS_KILLED,
  TS_PROCESS_CRASHED,
};

enum cef_return_value_t {
  // Being zero, this is also what a value-initialized result means, so going on has to be stated
  // explicitly.
  RV_CANCEL = 0,
  RV_CONTINUE,
  RV_CONTINUE_ASYNC,
};

enum cef_jsdialog_type_t {
  JSDIALOGTYPE_ALERT = 0,
  JSDIALOGTYPE_CONFIRM,
  JSDIALOGTYPE_PROMPT,
};

enum cef_key_event_type_t {
  KEYEVENT_RAWKEYDOWN = 0,
  KEYEVENT_KEYDOWN,
  KEYEVENT_KEYUP,
  KEYEVENT_CHAR,
};

enum cef_event_flags_t {
  EVENTFLAG_NONE = 0,
  // Each flag has its own bit: Shift with Control is 2 | 4 = 6, the form that
  // CefKeyEvent::modifiers carries.
  EVENTFLAG_CAPS_LOCK_ON = 1 << 0,
  EVENTFLAG_SHIFT_DOWN = 1 << 1,
  EVENTFLAG_CONTROL_DOWN = 1 << 2,
  EVENTFLAG_ALT_DOWN = 1 << 3,
  EVENTFLAG_LEFT_MOUSE_BUTTON = 1 << 4,
  EVENTFLAG_MIDDLE_MOUSE_BUTTON = 1 << 5,
  EVENTFLAG_RIGHT_MOUSE_BUTTON = 1 << 6,
  EVENTFLAG_COMMAND_DOWN = 1 << 7,
  EVENTFLAG_NUM_LOCK_ON = 1 << 8,
  EVENTFLAG_IS_KEY_PAD = 1 << 9,
  EVENTFLAG_IS_LEFT = 1 << 10,
  EVENTFLAG_IS_RIGHT = 1 << 11,
};

struct CefKeyEvent {
  cef_key_event_type_t type = KEYEVENT_RAWKEYDOWN;
  uint32_t modifiers = 0;
  int windows_key_code = 0;
  int native_key_code = 0;
  int is_system_key = 0;
  // Holds one UTF-16 unit; a character beyond U+FFFF takes two and does not fit in one field.
  char16_t character = 0;
  char16_t unmodified_character = 0;
  int focus_on_editable_field = 0;
};

// The desktop's own event behind a key event; opaque to the framework.
using CefEventHandle = void*;

enum cef_drag_operations_mask_t {
  DRAG_OPERATION_NONE = 0,
  DRAG_OPERATION_COPY = 1,
  DRAG_OPERATION_LINK = 2,
  DRAG_OPERATION_GENERIC = 4,
  DRAG_OPERATION_PRIVATE = 8,
  DRAG_OPERATION_MOVE = 16,
  DRAG_OPERATION_DELETE = 32,
  // Sets all bits except the sign bit, so it overlaps every single operation above and stays
  // positive as an int.
  DRAG_OPERATION_EVERY = 0x7FFFFFFF,
};

struct CefDraggableRegion {
  CefRect bounds;
  int draggable = 0;
};

enum cef_context_menu_type_flags_t {
  // Has no bit to test, so compare with == instead of &. A link around an image can be 4 | 8 = 12.
  CM_TYPEFLAG_NONE = 0,
  CM_TYPEFLAG_PAGE = 1 << 0,
  CM_TYPEFLAG_FRAME = 1 << 1,
  CM_TYPEFLAG_LINK = 1 << 2,
  CM_TYPEFLAG_MEDIA = 1 << 3,
  CM_TYPEFLAG_SELECTION = 1 << 4,
  CM_TYPEFLAG_EDITABLE = 1 << 5,
};
