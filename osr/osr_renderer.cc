/*
 * Keeps the page as a single OpenGL texture and draws it on a quad that fills the view. OnPaint
 * uploads page pixels into the texture and writes popup pixels over them at popup_rect_, which
 * OnPopupSize must have set first. Render then clears, draws a gradient, lays the texture over it
 * and may outline the last update. The view's size is known only from page paints, so until one
 * arrives Render draws nothing. Hiding the popup only clears its rectangles: its pixels stay in
 * the texture until a page paint covers them.
 */
#include "osr/osr_renderer.h"

#include <algorithm>

namespace client {
namespace {

// s, t, x, y, z: the first row of the page (t = 0) at the top (y = 1).
const GLfloat kVertices[] = {
    0.0f, 1.0f, -1.0f, -1.0f, 0.0f,  // bottom left
    1.0f, 1.0f, 1.0f,  -1.0f, 0.0f,  // bottom right
    1.0f, 0.0f, 1.0f,  1.0f,  0.0f,  // top right
    0.0f, 0.0f, -1.0f, 1.0f,  0.0f,  // top left
};

}  // namespace

OsrRenderer::OsrRenderer(const Settings& settings) : settings_(settings) {}

OsrRenderer::~OsrRenderer() { Cleanup(); }

void OsrRenderer::Initialize() {
  if (initialized_)
    return;
  glHint(GL_POLYGON_SMOOTH_HINT, GL_NICEST);
  // The clear alpha is 0 for a transparent page and 1 for any other, whatever alpha the setting
  // carries. Colour channels of 0 to 255 are scaled to 0 to 1, so 51 becomes 0.2.
  if (IsTransparent()) {
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  } else {
    const cef_color_t color = settings_.background_color;
    glClearColor(CefColorGetR(color) / 255.0f, CefColorGetG(color) / 255.0f, CefColorGetB(color) / 255.0f, 1.0f);
  }
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glGenTextures(1, &texture_id_);
  glBindTexture(GL_TEXTURE_2D, texture_id_);
  // OpenGL's default minifying filter expects mipmaps, and none are uploaded; without this line
  // the texture would be incomplete and the page would not show.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  initialized_ = true;
}

void OsrRenderer::Cleanup() {
  if (texture_id_ != 0)
    glDeleteTextures(1, &texture_id_);
  texture_id_ = 0;
}

void OsrRenderer::Render() {
  if (view_width_ == 0 || view_height_ == 0)
    return;
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glViewport(0, 0, view_width_, view_height_);
  glMatrixMode(GL_PROJECTION);
  // With both matrices at identity, coordinates run from -1 to 1 across the view, which is what
  // the gradient and kVertices are written in.
  glLoadIdentity();

  // A gradient behind the page shows through where the page is transparent.
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glBegin(GL_QUADS);
  glColor4f(1.0f, 0.0f, 0.0f, 1.0f);
  glVertex2f(-1.0f, -1.0f);
  glVertex2f(1.0f, -1.0f);
  glColor4f(0.0f, 0.0f, 1.0f, 1.0f);
  glVertex2f(1.0f, 1.0f);
  glVertex2f(-1.0f, 1.0f);
  glEnd();
  // Brings back the colour that was current before the gradient. The texture is multiplied by the
  // current colour, so the blue of the last corners would otherwise tint the page.
  glPopAttrib();

  // The projection matrix is still the current one and takes the turn. The gradient is already
  // drawn, so only the page tilts.
  if (spin_x_ != 0)
    glRotatef(-spin_x_, 1.0f, 0.0f, 0.0f);
  if (spin_y_ != 0)
    glRotatef(-spin_y_, 0.0f, 1.0f, 0.0f);

  if (IsTransparent()) {
    // The page's pixels come with their alpha already multiplied in.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
  }
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, texture_id_);
  // A stride of 0 means tightly packed vertices: two texture coordinates, then three of position,
  // the layout of kVertices.
  glInterleavedArrays(GL_T2F_V3F, 0, kVertices);
  glDrawArrays(GL_QUADS, 0, 4);
  glDisable(GL_TEXTURE_2D);
  if (IsTransparent())
    glDisable(GL_BLEND);

  if (settings_.show_update_rect && !update_rect_.IsEmpty()) {
    // Shrunk by a pixel on the left and bottom so that every side is drawn.
    const int left = update_rect_.x + 1;
    // A rectangle at 10, 20 of 100 by 50 gives left 11, right 110, top 20 and bottom 69.
    const int right = update_rect_.x + update_rect_.width;
    const int top = update_rect_.y;
    const int bottom = update_rect_.y + update_rect_.height - 1;
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // Maps the view in pixels with y growing downwards, so the page's own coordinates serve as
    // they are. The fresh matrix also leaves the outline untouched by the spin.
    glOrtho(0, view_width_, view_height_, 0, 0, 1);
    glLineWidth(1);
    glColor3f(1.0f, 0.0f, 0.0f);
    glBegin(GL_LINE_STRIP);
    glVertex2i(left, top);
    glVertex2i(right, top);
    glVertex2i(right, bottom);
    glVertex2i(left, bottom);
    glVertex2i(left, top);
    glEnd();
    glPopMatrix();
    glPopAttrib();
  }
}

void OsrRenderer::OnPopupShow(CefRefPtr<CefBrowser>, bool show) {
  if (!show)
    ClearPopupRects();
}

// An empty size is ignored and the earlier rectangles stay. The rectangle is kept as given beside
// the fitted one, so that it can be fitted again when the page changes size.
void OsrRenderer::OnPopupSize(CefRefPtr<CefBrowser>, const CefRect& rect) {
  if (rect.width <= 0 || rect.height <= 0)
    return;
  original_popup_rect_ = rect;
  popup_rect_ = GetPopupRectInWebView(original_popup_rect_);
}

// Moves the popup into the page without resizing it. In a view 800 wide, a popup at 700 of width
// 200 would end at 900, so it moves to 600.
CefRect OsrRenderer::GetPopupRectInWebView(const CefRect& original_rect) const {
  CefRect rc(original_rect);
  rc.x = std::max(rc.x, 0);
  rc.y = std::max(rc.y, 0);
  if (rc.x + rc.width > view_width_)
    rc.x = view_width_ - rc.width;
  if (rc.y + rc.height > view_height_)
    rc.y = view_height_ - rc.height;
  // A popup larger than the page was pushed below 0 just above: 1000 wide in 800 gives -200. It
  // goes back to 0 and overhangs on the right, where OnPaint cuts it.
  rc.x = std::max(rc.x, 0);
  rc.y = std::max(rc.y, 0);
  return rc;
}

void OsrRenderer::ClearPopupRects() {
  popup_rect_.Set(0, 0, 0, 0);
  original_popup_rect_.Set(0, 0, 0, 0);
}

void OsrRenderer::OnPaint(CefRefPtr<CefBrowser>, cef_paint_element_type_t type, const std::vector<CefRect>& dirty_rects,
                          const void* buffer, int width, int height) {
  if (!initialized_)
    Initialize();
  if (IsTransparent())
    glEnable(GL_BLEND);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, texture_id_);

  if (type == PET_VIEW) {
    const int old_width = view_width_;
    const int old_height = view_height_;
    view_width_ = width;
    view_height_ = height;
    // An open popup stays inside a page that has shrunk under it.
    if (!original_popup_rect_.IsEmpty())
      popup_rect_ = GetPopupRectInWebView(original_popup_rect_);
    if (settings_.show_update_rect && !dirty_rects.empty())
      update_rect_ = dirty_rects[0];
    // The buffer holds the whole page, so each row is a full page width apart even when only a
    // part is read.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, view_width_);
    if (old_width != view_width_ || old_height != view_height_ ||
        (dirty_rects.size() == 1 && dirty_rects[0] == CefRect(0, 0, view_width_, view_height_))) {
      // Skips left by an earlier partial upload would shift the start of the read, so they are
      // reset before the whole page is taken.
      glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
      glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, view_width_, view_height_, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                   buffer);
    } else {
      for (const CefRect& rect : dirty_rects) {
        // Starts the read at the rectangle's corner: for 10, 20 in a page 800 wide, that is pixel
        // 20 * 800 + 10 = 16010.
        glPixelStorei(GL_UNPACK_SKIP_PIXELS, rect.x);
        glPixelStorei(GL_UNPACK_SKIP_ROWS, rect.y);
        glTexSubImage2D(GL_TEXTURE_2D, 0, rect.x, rect.y, rect.width, rect.height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                        buffer);
      }
    }
  } else if (type == PET_POPUP && popup_rect_.width > 0 && popup_rect_.height > 0) {
    int skip_pixels = 0, x = popup_rect_.x;
    int skip_rows = 0, y = popup_rect_.y;
    int w = width;
    int h = height;
    if (x < 0) {
      skip_pixels = -x;
      x = 0;
    }
    if (y < 0) {
      skip_rows = -y;
      y = 0;
    }
    // With x at 0, a width of 1000 and a view of 800, the excess of 200 comes off and 800 remain.
    // The row length below stays the full buffer width, so cut rows still line up.
    if (x + w > view_width_)
      w -= x + w - view_width_;
    if (y + h > view_height_)
      h -= y + h - view_height_;
    glPixelStorei(GL_UNPACK_ROW_LENGTH, width);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, skip_pixels);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, skip_rows);
    // A popup wider or taller than the page is cut to it.
    if (w > 0 && h > 0)
      glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, w, h, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, buffer);
  }

  glDisable(GL_TEXTURE_2D);
  if (IsTransparent())
    glDisable(GL_BLEND);
}

void OsrRenderer::SetSpin(float spinX, float spinY) {
  spin_x_ = spinX;
  spin_y_ = spinY;
}

// Subtracted here and negated again in Render, so a positive step turns the page by a positive
// angle.
void OsrRenderer::IncrementSpin(float spinDX, float spinDY) {
  spin_x_ -= spinDX;
  spin_y_ -= spinDY;
}

}  // namespace client
