// Plain types of the framework's interface.
#pragma once

#include <cstdint>

// Packs one byte per channel as 0xAARRGGBB, with alpha on top. CefColorSetARGB(255, 16, 32, 48)
// gives 0xFF102030, and CefColorGetR shifts that to 0xFF10 and masks it to 0x10, which is 16.
typedef uint32_t cef_color_t;

#define CefColorGetA(color) (((color) >> 24) & 0xFF)
#define CefColorGetR(color) (((color) >> 16) & 0xFF)
#define CefColorGetG(color) (((color) >> 8) & 0xFF)
#define CefColorGetB(color) (((color) >> 0) & 0xFF)
// The parts become unsigned before the shift because 255 << 24 does not fit a signed int. They are
// not masked, so each must lie in 0 to 255: a green of 256 would set the lowest bit of red.
#define CefColorSetARGB(a, r, g, b) \
  static_cast<cef_color_t>((unsigned(a) << 24) | (unsigned(r) << 16) | (unsigned(g) << 8) | unsigned(b))

enum cef_thread_id_t {
  TID_UI,
  TID_FILE,
  TID_IO,
  TID_RENDERER,
};
using CefThreadId = cef_thread_id_t;

enum cef_log_severity_t {
  LOGSEVERITY_DEFAULT = 0,
  LOGSEVERITY_VERBOSE = 1,
  // Shares its value with LOGSEVERITY_VERBOSE, so a switch cannot have a case for both.
  LOGSEVERITY_DEBUG = LOGSEVERITY_VERBOSE,
  LOGSEVERITY_INFO = 2,
  LOGSEVERITY_WARNING = 3,
  LOGSEVERITY_ERROR = 4,
  // Lies above the message levels, so comparing one of them as at least this value fails.
  LOGSEVERITY_DISABLE = 99,
};

enum cef_value_type_t {
  VTYPE_INVALID = 0,
  VTYPE_NULL,
  VTYPE_BOOL,
  VTYPE_INT,
  VTYPE_DOUBLE,
  VTYPE_STRING,
  VTYPE_BINARY,
  VTYPE_DICTIONARY,
  VTYPE_LIST,
};
using CefValueType = cef_value_type_t;

enum cef_process_id_t {
  PID_BROWSER,
  PID_RENDERER,
};
using CefProcessId = cef_process_id_t;

struct CefPoint {
  int x = 0;
  int y = 0;
  CefPoint() = default;
  CefPoint(int x_val, int y_val) : x(x_val), y(y_val) {}
  void Set(int x_val, int y_val) { x = x_val, y = y_val; }
  bool operator==(const CefPoint& o) const { return x == o.x && y == o.y; }
  bool operator!=(const CefPoint& o) const { return !(*this == o); }
};

struct CefSize {
  int width = 0;
  int height = 0;
  CefSize() = default;
  CefSize(int w, int h) : width(w), height(h) {}
  void Set(int w, int h) { width = w, height = h; }
  // A negative side counts as empty too, and one such side is enough.
  bool IsEmpty() const { return width <= 0 || height <= 0; }
  bool operator==(const CefSize& o) const { return width == o.width && height == o.height; }
  bool operator!=(const CefSize& o) const { return !(*this == o); }
};

struct CefRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  CefRect() = default;
  CefRect(int x_val, int y_val, int w, int h) : x(x_val), y(y_val), width(w), height(h) {}
  void Set(int x_val, int y_val, int w, int h) { x = x_val, y = y_val, width = w, height = h; }
  bool IsEmpty() const { return width <= 0 || height <= 0; }
  // The left and top edges belong to the rectangle, the right and bottom edges do not. With x = 10
  // and width = 5, columns 10 to 14 are inside and 15 is outside, so rectangles side by side share
  // no point. An empty rectangle contains nothing. The sums x + width and y + height must fit in
  // an int.
  bool Contains(int px, int py) const { return px >= x && px < x + width && py >= y && py < y + height; }
  bool operator==(const CefRect& o) const {
    return x == o.x && y == o.y && width == o.width && height == o.height;
  }
  bool operator!=(const CefRect& o) const { return !(*this == o); }
};

// Stores both ends as given; nothing here orders them or checks that from is not above to.
struct CefRange {
  int from = 0;
  int to = 0;
  CefRange() = default;
  CefRange(int f, int t) : from(f), to(t) {}
  void Set(int f, int t) { from = f, to = t; }
  bool operator==(const CefRange& o) const { return from == o.from && to == o.to; }
  bool operator!=(const CefRange& o) const { return !(*this == o); }
};

// The kind of a file dialog in the low byte, with flags above it.
enum cef_file_dialog_mode_t {
  FILE_DIALOG_OPEN = 0,
  FILE_DIALOG_OPEN_MULTIPLE = 1,
  FILE_DIALOG_OPEN_FOLDER = 2,
  FILE_DIALOG_SAVE = 3,
  // Strips the flags before the kind is compared. A save dialog with the overwrite flag is
  // 0x01000003, which equals FILE_DIALOG_SAVE only after masking to 3.
  FILE_DIALOG_TYPE_MASK = 0xFF,
  // Save dialogs ask before replacing a file.
  FILE_DIALOG_OVERWRITEPROMPT_FLAG = 0x01000000,
};
using FileDialogMode = cef_file_dialog_mode_t;
