// The windowless road of a browser: its web view lives in a window off the
// screen at the size and scale the client's render handler gives, and what
// WebKit draws there reaches the render handler as paints, no more often
// than the frame rate allows. Input from the host reaches the web view as
// GDK events (offscreen_input.cc). UI thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "include/cef_browser.h"
#include "include/cef_render_handler.h"
#include "platform/framework/engine/offscreen_drag.h"
#include "platform/framework/engine/offscreen_accessibility.h"
#include "platform/framework/engine/offscreen_popup.h"

typedef struct _GdkEventExpose GdkEventExpose;
typedef struct _GdkWindow GdkWindow;
typedef struct _GtkWidget GtkWidget;
typedef struct _WebKitInputMethodContext WebKitInputMethodContext;
typedef struct _cairo_region cairo_region_t;

namespace cef_engine {

class OffscreenView : public virtual CefBaseRefCounted {
 public:
  // Takes `web_view` of `browser` into a window of its own. `browser` must
  // outlive the view or call Close first.
  OffscreenView(CefBrowser* browser, GtkWidget* web_view, int frame_rate);
  ~OffscreenView() override;

  // Gives the web view back and ends every paint.
  void Close();

  void WasResized();
  void WasHidden(bool hidden);
  void Invalidate(PaintElementType type);
  void SetFrameRate(int frame_rate);

  void SendMouseClick(const CefMouseEvent& event, MouseButtonType type, bool mouse_up, int click_count);
  void SendMouseMove(const CefMouseEvent& event, bool mouse_leave);
  void SendMouseWheel(const CefMouseEvent& event, int delta_x, int delta_y);
  void SendFocus(bool set_focus);
  void SendCaptureLost();
  // Drags into and out of the page; null once closed.
  OffscreenDrag* drag() const { return drag_.get(); }

  // The host's input method (offscreen_ime.h).
  void SetComposition(const std::string& text, unsigned cursor);
  void CommitText(const std::string& text);
  void FinishComposing();

  // While on, the page's accessibility tree reaches the client's handler.
  void SetAccessibilityState(bool enabled);

  // What the window took (GTK signals).
  void OnDamage(const GdkEventExpose* event);
  void WatchCursor();
  void OnCursorChanged();
  // A <select> of the page opens; true: the view shows its list.
  void OnCaretMoved(const CefRect& caret);
  bool OnShowOptionMenu(WebKitOptionMenu* menu, const CefRect& select);

 private:
  CefRefPtr<CefRenderHandler> RenderHandler() const;
  // Asks the render handler for the view's size and scale.
  void UpdateGeometry();
  void SchedulePaint();
  void PaintPopup();
  void OnPopupClosed();
  void Paint();
  void ConnectInput();
  void DisconnectInput();
  void ForgetCursorWindow();
  // The window of the web view; null before it is realized or once closed.
  GdkWindow* InputWindow() const;
  // The GDK state of a mouse event: its modifiers and the buttons held.
  unsigned StateOf(const CefMouseEvent& event) const;

  CefBrowser* browser_;  // Null once closed.
  GtkWidget* web_view_;
  GtkWidget* window_;
  unsigned long damage_handler_ = 0;
  unsigned long option_menu_handler_ = 0;
  std::unique_ptr<OffscreenPopup> popup_;
  std::unique_ptr<OffscreenDrag> drag_;
  WebKitInputMethodContext* input_method_;  // Referenced.
  unsigned long realize_handler_ = 0;
  GdkWindow* cursor_window_ = nullptr;  // Referenced while watched.
  unsigned long cursor_handler_ = 0;
  int width_ = 0;  // Logical pixels.
  int height_ = 0;
  double scale_ = 1.0;
  int64_t frame_interval_us_ = 0;
  int64_t last_paint_us_ = 0;
  bool hidden_ = false;
  bool paint_scheduled_ = false;
  bool whole_view_dirty_ = true;
  cairo_region_t* damage_;  // Logical pixels.
  // Buttons held down by SendMouseClick, and those let go of when the
  // capture was lost, as GdkModifierType bits.
  uint32_t buttons_down_ = 0;
  uint32_t buttons_released_ = 0;
  bool pointer_inside_ = false;
  std::unique_ptr<OffscreenAccessibility> accessibility_;

  IMPLEMENT_REFCOUNTING(OffscreenView);
};

}  // namespace cef_engine
