#pragma once

#include <string>

#include "include/base/cef_callback.h"
#include "include/internal/cef_types.h"

namespace client {

// The options of a new root window.
struct RootWindowConfig {
  // The URL is the main context's main URL.
  RootWindowConfig();

  // Navigation buttons and an address field above the browser.
  bool with_controls = true;
  // Windowless (off-screen) rendering instead of a native child view.
  bool with_osr = false;
  // The window hosts an extension's page.
  bool with_extension = false;
  // Carried along with the deferred window creation; not acted on.
  bool initially_hidden = false;
  // The requested content rectangle; empty means the default size and place.
  CefRect bounds;
  // The element that opened an extension window, and what runs when that
  // window closes; carried along, not acted on.
  CefRect source_bounds;
  base::Closure close_callback;
  // The browser's start page (UTF-8).
  std::string url;
};

}  // namespace client
