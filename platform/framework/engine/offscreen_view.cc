/*
 * Turns what WebKit draws in an off-screen GTK window into paints for the client's render handler.
 * Damage collects in a region, and SchedulePaint keeps at most one delayed Paint waiting, which
 * copies the window's surface, scaled to device pixels, into a buffer and hands it over. The list
 * of an open select skips that queue and is painted at once by PaintPopup. RenderHandler is looked
 * up anew rather than kept and gives null after Close, so late callbacks and posted tasks find
 * nothing to do; the tasks hold a reference to the view meanwhile.
 */
#include "platform/framework/engine/offscreen_view.h"

#include <webkit2/webkit2.h>

#include <algorithm>
#include <cmath>

#include "include/cef_client.h"
#include "include/wrapper/cef_closure_task.h"
#include "platform/framework/engine/offscreen_ime.h"

namespace cef_engine {
namespace {

// The size of a view whose client does not say.
constexpr int kDefaultWidth = 800;
constexpr int kDefaultHeight = 600;
constexpr int64_t kMicrosecondsPerSecond = 1000000;

gboolean DamageEvent(GtkWidget*, GdkEventExpose* event, gpointer view) {
  static_cast<OffscreenView*>(view)->OnDamage(event);
  return FALSE;
}

// The result goes back to WebKit: TRUE says the list is shown here, FALSE leaves WebKit to show
// its own menu.
gboolean ShowOptionMenu(WebKitWebView*, WebKitOptionMenu* menu, GdkEvent*, GdkRectangle* select, gpointer view) {
  return static_cast<OffscreenView*>(view)->OnShowOptionMenu(
      menu, CefRect(select->x, select->y, select->width, select->height));
}

// The device rectangle that covers a logical one.
CefRect ToDevice(const cairo_rectangle_int_t& rect, double scale, int device_width, int device_height) {
  // Rounds outward, so that a device pixel covered only in part is painted too: at scale 1.5, x 1
  // and width 1 span 1.5 to 3 and give left 1, right 3. Clamping keeps the result inside the
  // buffer; a rectangle wholly outside comes out empty.
  const int left = std::clamp(static_cast<int>(std::floor(rect.x * scale)), 0, device_width);
  const int top = std::clamp(static_cast<int>(std::floor(rect.y * scale)), 0, device_height);
  const int right = std::clamp(static_cast<int>(std::ceil((rect.x + rect.width) * scale)), 0, device_width);
  const int bottom = std::clamp(static_cast<int>(std::ceil((rect.y + rect.height) * scale)), 0, device_height);
  return CefRect(left, top, right - left, bottom - top);
}

}  // namespace

OffscreenView::OffscreenView(CefBrowser* browser, GtkWidget* web_view, int frame_rate)
    : browser_(browser),
      web_view_(web_view),
      window_(gtk_offscreen_window_new()),
      input_method_(NewHostInputMethod([this](const CefRect& caret) { OnCaretMoved(caret); })),
      damage_(cairo_region_create()) {
  SetFrameRate(frame_rate);
  UpdateGeometry();
  gtk_window_set_default_size(GTK_WINDOW(window_), width_, height_);
  gtk_container_add(GTK_CONTAINER(window_), web_view_);
  damage_handler_ = g_signal_connect(window_, "damage-event", G_CALLBACK(DamageEvent), this);
  webkit_web_view_set_input_method_context(WEBKIT_WEB_VIEW(web_view_), input_method_);
  option_menu_handler_ = g_signal_connect(web_view_, "show-option-menu", G_CALLBACK(ShowOptionMenu), this);
  ConnectInput();
  drag_ = std::make_unique<OffscreenDrag>(browser, WEBKIT_WEB_VIEW(web_view_));
  // The window that holds the page off the screen is no window of the
  // application's: assistive technology hears the page from the host's
  // view, and would hear it twice through WebKit's own tree here.
  atk_object_set_role(gtk_widget_get_accessible(window_), ATK_ROLE_REDUNDANT_OBJECT);
  // Shown last, when size, signal handlers and input are in place, so the first drawing already
  // counts as damage.
  gtk_widget_show(window_);
}

OffscreenView::~OffscreenView() {
  cairo_region_destroy(damage_);
  g_object_unref(input_method_);
}

void OffscreenView::Close() {
  if (!browser_)
    return;
  accessibility_.reset();
  // Cleared ahead of the rest of the teardown: RenderHandler now gives null, so a callback set off
  // below cannot reach the client, and a second Close returns at once.
  browser_ = nullptr;
  g_signal_handler_disconnect(window_, damage_handler_);
  g_signal_handler_disconnect(web_view_, option_menu_handler_);
  popup_.reset();
  drag_.reset();
  // The context's caret callback captures this view, so the web view, which is given back, must
  // let go of it.
  webkit_web_view_set_input_method_context(WEBKIT_WEB_VIEW(web_view_), nullptr);
  DisconnectInput();
  // Taken out first, since destroying a GTK window destroys the children still in it.
  gtk_container_remove(GTK_CONTAINER(window_), web_view_);
  gtk_widget_destroy(window_);
}

void OffscreenView::SetAccessibilityState(bool enabled) {
  if (!enabled)
    accessibility_.reset();
  else if (browser_ && !accessibility_)
    accessibility_ = std::make_unique<OffscreenAccessibility>(browser_, WEBKIT_WEB_VIEW(web_view_));
}

CefRefPtr<CefRenderHandler> OffscreenView::RenderHandler() const {
  CefRefPtr<CefBrowserHost> host = browser_ ? browser_->GetHost() : nullptr;
  CefRefPtr<CefClient> client = host ? host->GetClient() : nullptr;
  return client ? client->GetRenderHandler() : nullptr;
}

// Width and height start from the defaults each time, while the scale keeps its last value when
// the handler gives none or one that is not finite and positive.
void OffscreenView::UpdateGeometry() {
  width_ = kDefaultWidth;
  height_ = kDefaultHeight;
  CefRefPtr<CefRenderHandler> handler = RenderHandler();
  if (!handler)
    return;
  CefRect rect;
  if (handler->GetViewRect(browser_, rect) && !rect.IsEmpty()) {
    width_ = rect.width;
    height_ = rect.height;
  }
  CefScreenInfo screen;
  if (handler->GetScreenInfo(browser_, screen) && std::isfinite(screen.device_scale_factor) &&
      screen.device_scale_factor > 0)
    scale_ = screen.device_scale_factor;
}

void OffscreenView::WasResized() {
  if (!browser_)
    return;
  UpdateGeometry();
  gtk_window_set_default_size(GTK_WINDOW(window_), width_, height_);
  gtk_widget_queue_resize(window_);
  Invalidate(PET_VIEW);
}

void OffscreenView::WasHidden(bool hidden) {
  if (!browser_ || hidden == hidden_)
    return;
  hidden_ = hidden;
  // The page hears it too: its document becomes hidden and stops drawing.
  if (hidden)
    gtk_widget_hide(window_);
  else
    gtk_widget_show(window_);
  // Damage that came while hidden scheduled no paint, so the whole view is painted afresh. hidden_
  // is already false here, as SchedulePaint requires.
  if (!hidden)
    Invalidate(PET_VIEW);
}

void OffscreenView::Invalidate(PaintElementType type) {
  if (type == PET_POPUP) {
    PaintPopup();
    return;
  }
  whole_view_dirty_ = true;
  SchedulePaint();
}

bool OffscreenView::OnShowOptionMenu(WebKitOptionMenu* menu, const CefRect& select) {
  CefRefPtr<CefRenderHandler> handler = RenderHandler();
  if (!handler)
    return false;
  // The old list goes before the new one is built; assignment alone would have both alive at once.
  popup_.reset();
  popup_ = std::make_unique<OffscreenPopup>(menu, select, [this] { OnPopupClosed(); });
  handler->OnPopupShow(browser_, true);
  handler->OnPopupSize(browser_, popup_->rect());
  PaintPopup();
  return true;
}

void OffscreenView::PaintPopup() {
  CefRefPtr<CefRenderHandler> handler = RenderHandler();
  if (!handler || !popup_ || popup_->closed() || hidden_)
    return;
  int width = 0, height = 0;
  const std::vector<unsigned char> pixels = popup_->Draw(scale_, width, height);
  handler->OnPaint(browser_, PET_POPUP, {CefRect(0, 0, width, height)}, pixels.data(), width, height);
}

void OffscreenView::OnPopupClosed() {
  if (CefRefPtr<CefRenderHandler> handler = RenderHandler())
    handler->OnPopupShow(browser_, false);
  // The list is let go of once WebKit's signal is over.
  CefRefPtr<OffscreenView> self(this);
  // By the time this runs popup_ may hold a newer list; asking closed() again leaves that one
  // alone.
  CefPostTask(TID_UI, base::Closure([self] {
                if (self->popup_ && self->popup_->closed())
                  self->popup_.reset();
              }));
}

void OffscreenView::SetComposition(const std::string& text, unsigned cursor) {
  if (browser_)
    cef_engine::SetComposition(input_method_, text, cursor);
}

void OffscreenView::CommitText(const std::string& text) {
  if (browser_)
    cef_engine::CommitText(input_method_, text);
}

void OffscreenView::FinishComposing() {
  if (browser_)
    cef_engine::FinishComposing(input_method_);
}

void OffscreenView::OnCaretMoved(const CefRect& caret) {
  CefRefPtr<CefRenderHandler> handler = RenderHandler();
  const std::string composition = Composition(input_method_);
  if (!handler || composition.empty())
    return;
  // The composition's characters, counted as the framework counts them.
  const int length = static_cast<int>(CefString(composition).ToString16().size());
  // The whole composition is reported with the one caret rectangle. Its length is in UTF-16 units,
  // so a character beyond U+FFFF counts as two.
  handler->OnImeCompositionRangeChanged(browser_, CefRange(0, length), {caret});
}

void OffscreenView::SetFrameRate(int frame_rate) {
  // A rate below 1 counts as 1, which rules out a division by zero; 30 gives 33333 microseconds.
  frame_interval_us_ = kMicrosecondsPerSecond / std::max(frame_rate, 1);
}

void OffscreenView::OnDamage(const GdkEventExpose* event) {
  cairo_region_union_rectangle(damage_, reinterpret_cast<const cairo_rectangle_int_t*>(&event->area));
  SchedulePaint();
}

void OffscreenView::SchedulePaint() {
  if (!browser_ || hidden_ || paint_scheduled_)
    return;
  paint_scheduled_ = true;
  // What is left of the interval since the last paint, rounded up to whole milliseconds so as not
  // to run early: at 60 frames a second and 5000 microseconds after a paint, 16666 - 5000 = 11666
  // gives 12 ms. After a longer pause it is 0.
  const int64_t wait_us = std::max<int64_t>(0, last_paint_us_ + frame_interval_us_ - g_get_monotonic_time());
  CefRefPtr<OffscreenView> self(this);
  CefPostDelayedTask(TID_UI, base::Closure([self] { self->Paint(); }), (wait_us + 999) / 1000);
}

void OffscreenView::Paint() {
  // Cleared before the early return, or a paint skipped while hidden would block all later ones.
  paint_scheduled_ = false;
  CefRefPtr<CefRenderHandler> handler = RenderHandler();
  if (!handler || hidden_)
    return;
  const int device_width = static_cast<int>(std::ceil(width_ * scale_));
  const int device_height = static_cast<int>(std::ceil(height_ * scale_));
  CefRenderHandler::RectList dirty;
  if (whole_view_dirty_) {
    dirty.emplace_back(0, 0, device_width, device_height);
  } else {
    for (int i = 0, n = cairo_region_num_rectangles(damage_); i < n; ++i) {
      cairo_rectangle_int_t rect;
      cairo_region_get_rectangle(damage_, i, &rect);
      const CefRect device = ToDevice(rect, scale_, device_width, device_height);
      if (!device.IsEmpty())
        dirty.push_back(device);
    }
  }
  // Emptied before OnPaint, so that damage or an Invalidate arriving during the handler's call is
  // kept for the next paint.
  whole_view_dirty_ = false;
  cairo_region_destroy(damage_);
  damage_ = cairo_region_create();
  cairo_surface_t* window_surface = gtk_offscreen_window_get_surface(GTK_OFFSCREEN_WINDOW(window_));
  if (dirty.empty() || !window_surface)
    return;
  // Cairo's ARGB32 in a little-endian word is the paint's byte order, and a
  // row of it has no padding.
  cairo_surface_t* frame = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, device_width, device_height);
  cairo_t* cr = cairo_create(frame);
  cairo_scale(cr, scale_, scale_);
  cairo_set_source_surface(cr, window_surface, 0, 0);
  // Scaled up, the page's edge pixels stay its own rather than fading out.
  cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_destroy(cr);
  // Cairo asks for this before the pixels are read directly. They belong to the surface, so the
  // handler's pointer is good only until the surface is destroyed below.
  cairo_surface_flush(frame);
  handler->OnPaint(browser_, PET_VIEW, dirty, cairo_image_surface_get_data(frame), device_width, device_height);
  cairo_surface_destroy(frame);
  // The next paint waits from the end of this one, however long the handler
  // took.
  last_paint_us_ = g_get_monotonic_time();
}

}  // namespace cef_engine
