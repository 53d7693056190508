// Settings records. Every field starts at zero (or empty); a zero value means
// the framework's default.
#pragma once

#include "include/cef_string.h"
#include "include/internal/cef_types.h"

struct CefMainArgs {
  CefMainArgs() = default;
  CefMainArgs(int argc_arg, char** argv_arg) : argc(argc_arg), argv(argv_arg) {}
  int argc = 0;
  char** argv = nullptr;
};

struct CefSettings {
  int no_sandbox = 0;
  CefString browser_subprocess_path;
  int multi_threaded_message_loop = 0;
  int external_message_pump = 0;
  int windowless_rendering_enabled = 0;
  int command_line_args_disabled = 0;
  CefString cache_path;
  CefString user_agent;
  CefString product_version;
  CefString locale;
  CefString log_file;
  cef_log_severity_t log_severity = LOGSEVERITY_DEFAULT;
  int remote_debugging_port = 0;
  int ignore_certificate_errors = 0;
  cef_color_t background_color = 0;
  CefString accept_language_list;
};

enum cef_state_t {
  STATE_DEFAULT = 0,
  STATE_ENABLED,
  STATE_DISABLED,
};

struct CefBrowserSettings {
  int windowless_frame_rate = 0;
  CefString default_encoding;
  cef_state_t javascript = STATE_DEFAULT;
  cef_state_t javascript_access_clipboard = STATE_DEFAULT;
  cef_state_t local_storage = STATE_DEFAULT;
  cef_state_t web_security = STATE_DEFAULT;
  cef_color_t background_color = 0;
};

enum cef_pdf_print_margin_type_t {
  // The paper's own margins.
  PDF_PRINT_MARGIN_DEFAULT = 0,
  PDF_PRINT_MARGIN_NONE,
  // The margin_* fields, in points.
  PDF_PRINT_MARGIN_CUSTOM,
};

// How PrintToPDF lays the page out. Sizes are in micrometres; 0 means A4.
struct CefPdfPrintSettings {
  int page_width = 0;
  int page_height = 0;
  int landscape = 0;
  cef_pdf_print_margin_type_t margin_type = PDF_PRINT_MARGIN_DEFAULT;
  double margin_top = 0;
  double margin_right = 0;
  double margin_bottom = 0;
  double margin_left = 0;
  // A header with the title (the page's own when empty) and a footer with
  // the URL and the page number. WebKit's printing draws neither.
  int header_footer_enabled = 0;
  CefString header_footer_title;
  CefString header_footer_url;
};
