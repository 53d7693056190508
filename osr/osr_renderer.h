#pragma once

#include "include/internal/cef_types.h"

namespace client {

// Draws a windowless browser's paints with OpenGL.
class OsrRenderer {
 public:
  struct Settings {
    // Outline the first dirty rectangle of the last paint.
    bool show_update_rect = false;
    // Clear colour; an alpha of 0 makes the renderer transparent.
    cef_color_t background_color = 0;
  };
};

}  // namespace client
