// Draws a windowless browser's paints with OpenGL: one texture of the page,
// patched with each dirty rectangle and with the popup widget over it,
// drawn over the whole view in the context the caller has made current.
#pragma once

#include <GL/gl.h>

#include <vector>

#include "include/cef_browser.h"

namespace client {

class OsrRenderer {
 public:
  struct Settings {
    // Outline the first dirty rectangle of the last paint.
    bool show_update_rect = false;
    // Clear colour; an alpha of 0 makes the renderer transparent.
    cef_color_t background_color = 0;
  };

  explicit OsrRenderer(const Settings& settings);
  // Deletes the texture in whatever context is current: the owner makes
  // the view's current first.
  ~OsrRenderer();
  OsrRenderer(const OsrRenderer&) = delete;
  OsrRenderer& operator=(const OsrRenderer&) = delete;

  void Initialize();
  // Deletes the texture now, in the current context.
  void Cleanup();
  void Render();
  void OnPopupShow(CefRefPtr<CefBrowser> browser, bool show);
  // `rect` in device pixels.
  void OnPopupSize(CefRefPtr<CefBrowser> browser, const CefRect& rect);
  void OnPaint(CefRefPtr<CefBrowser> browser, cef_paint_element_type_t type, const std::vector<CefRect>& dirty_rects,
               const void* buffer, int width, int height);
  void SetSpin(float spinX, float spinY);
  void IncrementSpin(float spinDX, float spinDY);

  bool IsTransparent() const { return CefColorGetA(settings_.background_color) == 0; }
  const CefRect& popup_rect() const { return popup_rect_; }
  const CefRect& original_popup_rect() const { return original_popup_rect_; }
  void ClearPopupRects();

 private:
  CefRect GetPopupRectInWebView(const CefRect& original_rect) const;

  const Settings settings_;
  bool initialized_ = false;
  GLuint texture_id_ = 0;
  int view_width_ = 0;
  int view_height_ = 0;
  CefRect popup_rect_;
  CefRect original_popup_rect_;
  float spin_x_ = 0;
  float spin_y_ = 0;
  CefRect update_rect_;
};

}  // namespace client
