// The values a windowless browser and its client exchange: paints, screen,
// mouse and cursor.
#pragma once

#include <cstdint>

#include "include/internal/cef_types.h"

// A native cursor of the desktop (a GdkCursor*); opaque to the framework.
using CefCursorHandle = void*;

enum cef_paint_element_type_t {
  PET_VIEW = 0,
  PET_POPUP,
};
using PaintElementType = cef_paint_element_type_t;

// The screen a windowless view is shown on, as its client describes it.
struct CefScreenInfo {
  float device_scale_factor = 1.0f;
  int depth = 24;
  int depth_per_component = 8;
  bool is_monochrome = false;
  CefRect rect;
  CefRect available_rect;
};

enum cef_mouse_button_type_t {
  MBT_LEFT = 0,
  MBT_MIDDLE,
  MBT_RIGHT,
};
using MouseButtonType = cef_mouse_button_type_t;

// A mouse position in the view's logical pixels, top-left origin, with the
// cef_event_flags_t held at the time.
struct CefMouseEvent {
  int x = 0;
  int y = 0;
  uint32_t modifiers = 0;
};

enum cef_cursor_type_t {
  CT_POINTER = 0,
  CT_CROSS,
  CT_HAND,
  CT_IBEAM,
  CT_WAIT,
  CT_HELP,
  CT_EASTRESIZE,
  CT_NORTHRESIZE,
  CT_NORTHEASTRESIZE,
  CT_NORTHWESTRESIZE,
  CT_SOUTHRESIZE,
  CT_SOUTHEASTRESIZE,
  CT_SOUTHWESTRESIZE,
  CT_WESTRESIZE,
  CT_NORTHSOUTHRESIZE,
  CT_EASTWESTRESIZE,
  CT_NORTHEASTSOUTHWESTRESIZE,
  CT_NORTHWESTSOUTHEASTRESIZE,
  CT_COLUMNRESIZE,
  CT_ROWRESIZE,
  CT_MIDDLEPANNING,
  CT_EASTPANNING,
  CT_NORTHPANNING,
  CT_NORTHEASTPANNING,
  CT_NORTHWESTPANNING,
  CT_SOUTHPANNING,
  CT_SOUTHEASTPANNING,
  CT_SOUTHWESTPANNING,
  CT_WESTPANNING,
  CT_MOVE,
  CT_VERTICALTEXT,
  CT_CELL,
  CT_CONTEXTMENU,
  CT_ALIAS,
  CT_PROGRESS,
  CT_NODROP,
  CT_COPY,
  CT_NONE,
  CT_NOTALLOWED,
  CT_ZOOMIN,
  CT_ZOOMOUT,
  CT_GRAB,
  CT_GRABBING,
  CT_CUSTOM,
};
using CursorType = cef_cursor_type_t;

// A page's own cursor image (CT_CUSTOM); empty for the others.
struct CefCursorInfo {
  CefPoint hotspot;
  float image_scale_factor = 1.0f;
  const void* buffer = nullptr;
  CefSize size;
};

// A stretch of a composition the input method marks.
struct CefCompositionUnderline {
  CefRange range;
  cef_color_t color = 0;
  cef_color_t background_color = 0;
  int thick = 0;
};
