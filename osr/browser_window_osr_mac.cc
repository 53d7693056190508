/*
 * Connects a windowless browser to a desktop view that this code makes itself. CreateBrowser and
 * ShowPopup both build the view through MakeView, and until then the callbacks that need it answer
 * false or do nothing. Points and sizes pass between the browser's logical units and the view's
 * own by way of device pixels, using the view's scale factor. A paint of the page goes to the
 * renderer with the view's GL context current, pulls in any open popup by a nested paint, and is
 * then rendered and flushed once.
 */
#include "osr/browser_window_osr_mac.h"

#include "shell/geometry_util.h"

namespace client {

using platform::desktop::Point;
using platform::desktop::Rect;

namespace {

// Width and height follow the superview.
constexpr unsigned kFollowSuperview = platform::desktop::kViewWidthSizable | platform::desktop::kViewHeightSizable;

}  // namespace

// The handler holds pointers back to this window, so it has to be detached before the window goes.
// client_handler_ refers to the same object and is the one given to the browser.
BrowserWindowOsrMac::BrowserWindowOsrMac(BrowserWindow::Delegate* delegate, const std::string& startup_url,
                                         const OsrRenderer::Settings& settings)
    : BrowserWindow(delegate), renderer_(settings), osr_handler_(new ClientHandlerOsr(this, this, startup_url)) {
  client_handler_ = osr_handler_;
}

BrowserWindowOsrMac::~BrowserWindowOsrMac() {
  // Comes first, so that no browser callback reaches the window while it is being taken apart.
  // OnBeforeClose may already have detached it, so the call can happen twice.
  osr_handler_->DetachOsrDelegate();
  if (!nsview_)
    return;
  // The texture goes in the context it was made in.
  if (platform::gl::Context* context = nsview_->openGLContext()) {
    context->MakeCurrent();
    renderer_.Cleanup();
    platform::gl::Context::ClearCurrent();
  }
  // Last, because the cleanup above still needs the view's context.
  nsview_->detach();
}

// The view is given plain pointers to this window and its renderer and owns neither. The scale
// factor is reset only once the view has its parent.
void BrowserWindowOsrMac::MakeView(platform::desktop::View* parent_view, const Rect& frame) {
  nsview_ = new BrowserOpenGLView(frame, this, &renderer_);
  nsview_->setAutoresizingMask(kFollowSuperview);
  parent_view->addSubview(nsview_);
  nsview_->resetDeviceScaleFactor();
}

void BrowserWindowOsrMac::CreateBrowser(platform::desktop::View* parent_handle, const CefRect& rect,
                                        const CefBrowserSettings& settings,
                                        CefRefPtr<CefRequestContext> request_context) {
  // The view has to exist before the browser is asked for: the window info carries its pointer,
  // and GetViewRect answers false without it.
  MakeView(parent_handle, Rect{{double(rect.x), double(rect.y)}, {double(rect.width), double(rect.height)}});
  CefWindowInfo window_info;
  window_info.SetAsWindowless(nsview_.get());
  CefBrowserHost::CreateBrowser(window_info, client_handler_, client_handler_->start_url(), settings, request_context);
}

// A popup's browser starts on the temporary handle, with this window's handler as its client. Its
// real view is made later, in ShowPopup.
void BrowserWindowOsrMac::GetPopupConfig(platform::desktop::View* temp_handle, CefWindowInfo& window_info,
                                         CefRefPtr<CefClient>& client, CefBrowserSettings&) {
  window_info.SetAsWindowless(temp_handle);
  client = client_handler_;
}

void BrowserWindowOsrMac::ShowPopup(platform::desktop::View* parent_handle, int x, int y, size_t width, size_t height) {
  MakeView(parent_handle, Rect{{double(x), double(y)}, {double(width), double(height)}});
  // GetViewRect had no view to measure until now; this makes the browser ask for its size again.
  if (browser_)
    browser_->GetHost()->WasResized();
  Show();
}

void BrowserWindowOsrMac::Show() {
  if (!browser_)
    return;
  // hidden_ keeps WasHidden to real changes, so repeated calls don't send it again. Focus is sent
  // on every call.
  if (hidden_) {
    browser_->GetHost()->WasHidden(false);
    hidden_ = false;
  }
  browser_->GetHost()->SendFocusEvent(true);
}

void BrowserWindowOsrMac::Hide() {
  if (!browser_)
    return;
  browser_->GetHost()->SendFocusEvent(false);
  if (!hidden_) {
    browser_->GetHost()->WasHidden(true);
    hidden_ = true;
  }
}

void BrowserWindowOsrMac::SetFocus(bool focus) {
  if (!nsview_)
    return;
  if (focus)
    nsview_->makeFirstResponder();
  else
    nsview_->resignFocus();
}

void BrowserWindowOsrMac::SetDeviceScaleFactor(float device_scale_factor) {
  if (nsview_)
    nsview_->setDeviceScaleFactor(device_scale_factor);
}

float BrowserWindowOsrMac::GetDeviceScaleFactor() const { return nsview_ ? nsview_->getDeviceScaleFactor() : 1.0f; }

// From here on the handler no longer calls this window, though osr_handler_ keeps it alive until
// the destructor.
void BrowserWindowOsrMac::OnBeforeClose(CefRefPtr<CefBrowser>) { osr_handler_->DetachOsrDelegate(); }

// The origin is always 0,0; only the size is measured, through device pixels: 800 of them at scale
// 2 make 400 logical units.
bool BrowserWindowOsrMac::GetViewRect(CefRefPtr<CefBrowser>, CefRect& rect) {
  if (!nsview_)
    return false;
  const float scale = nsview_->getDeviceScaleFactor();
  const Rect device = nsview_->convertRectToBacking(nsview_->bounds());
  rect.x = rect.y = 0;
  rect.width = DeviceToLogical(static_cast<int>(device.size.width), scale);
  rect.height = DeviceToLogical(static_cast<int>(device.size.height), scale);
  return true;
}

// A page point of 10,20 at scale 2 becomes 20,40 in device pixels, then a view point, then a
// screen point, whose fractions are cut off.
bool BrowserWindowOsrMac::GetScreenPoint(CefRefPtr<CefBrowser>, int viewX, int viewY, int& screenX, int& screenY) {
  if (!nsview_)
    return false;
  const float scale = nsview_->getDeviceScaleFactor();
  const Point point = nsview_->convertPointFromBacking(
      Point{double(LogicalToDevice(viewX, scale)), double(LogicalToDevice(viewY, scale))});
  const Point screen = nsview_->convertPointToScreen(point);
  screenX = static_cast<int>(screen.x);
  screenY = static_cast<int>(screen.y);
  return true;
}

bool BrowserWindowOsrMac::GetScreenInfo(CefRefPtr<CefBrowser> browser, CefScreenInfo& screen_info) {
  if (!nsview_)
    return false;
  CefRect view_rect;
  GetViewRect(browser, view_rect);
  screen_info.device_scale_factor = nsview_->getDeviceScaleFactor();
  // The view's rectangle is given as the whole screen, so the browser is told of no room beyond
  // the view.
  screen_info.rect = view_rect;
  screen_info.available_rect = view_rect;
  return true;
}

void BrowserWindowOsrMac::OnPopupShow(CefRefPtr<CefBrowser> browser, bool show) {
  if (!nsview_)
    return;
  if (!show) {
    // Cleared before the repaint is requested, because OnPaint asks for the popup again whenever
    // its rectangle is not empty.
    renderer_.ClearPopupRects();
    browser->GetHost()->Invalidate(PET_VIEW);
  }
  renderer_.OnPopupShow(browser, show);
}

// The renderer gets the rectangle in device pixels, the unit of the paint buffers: 100 by 50 at
// scale 2 becomes 200 by 100.
void BrowserWindowOsrMac::OnPopupSize(CefRefPtr<CefBrowser> browser, const CefRect& rect) {
  if (nsview_)
    renderer_.OnPopupSize(browser, LogicalToDevice(rect, nsview_->getDeviceScaleFactor()));
}

void BrowserWindowOsrMac::OnPaint(CefRefPtr<CefBrowser> browser, cef_paint_element_type_t type,
                                  const std::vector<CefRect>& dirtyRects, const void* buffer, int width, int height) {
  // Skipped only if both sides are at most 2: a 2 by 2 buffer is dropped, a 2 by 100 one is drawn.
  if (!nsview_ || (width <= 2 && height <= 2))
    return;
  // The nested paint requested below. The outer call already has the context current and will
  // render and flush, so this one must do neither, nor clear the context.
  if (painting_popup_) {
    renderer_.OnPaint(browser, type, dirtyRects, buffer, width, height);
    return;
  }
  platform::gl::Context* context = nsview_->openGLContext();
  if (!context)
    return;
  context->MakeCurrent();
  renderer_.OnPaint(browser, type, dirtyRects, buffer, width, height);
  if (type == PET_VIEW && !renderer_.popup_rect().IsEmpty()) {
    // The flag is up only during Invalidate, so it covers just the paints that arrive inside that
    // call. Without it the nested paint would render, flush and clear the context under the outer
    // one.
    painting_popup_ = true;
    browser->GetHost()->Invalidate(PET_POPUP);
    painting_popup_ = false;
  }
  renderer_.Render();
  context->FlushBuffer();
  platform::gl::Context::ClearCurrent();
}

void BrowserWindowOsrMac::OnCursorChange(CefRefPtr<CefBrowser>, CefCursorHandle cursor, cef_cursor_type_t,
                                         const CefCursorInfo&) {
  if (nsview_)
    nsview_->setCursor(cursor);
}

bool BrowserWindowOsrMac::StartDragging(CefRefPtr<CefBrowser>, CefRefPtr<CefDragData> drag_data,
                                        cef_drag_operations_mask_t allowed_ops, int x, int y) {
  if (!nsview_)
    return false;
  const float scale = nsview_->getDeviceScaleFactor();
  // The same steps as in GetScreenPoint, stopping at the view's own coordinates, which
  // startDragging takes.
  const Point point =
      nsview_->convertPointFromBacking(Point{double(LogicalToDevice(x, scale)), double(LogicalToDevice(y, scale))});
  return nsview_->startDragging(drag_data, allowed_ops, point);
}

void BrowserWindowOsrMac::UpdateDragCursor(CefRefPtr<CefBrowser>, cef_drag_operations_mask_t operation) {
  if (nsview_)
    nsview_->setCurrentDragOp(operation);
}

void BrowserWindowOsrMac::OnImeCompositionRangeChanged(CefRefPtr<CefBrowser>, const CefRange& range,
                                                       const std::vector<CefRect>& character_bounds) {
  // The bounds are passed on as they came, not scaled to device pixels as OnPopupSize does.
  if (nsview_)
    nsview_->ChangeCompositionRange(range, character_bounds);
}

void BrowserWindowOsrMac::UpdateAccessibilityTree(CefRefPtr<CefValue> value) {
  // An update that arrives before the view is dropped. The first to reach the view creates its
  // accessibility helper, and later ones update it.
  if (nsview_)
    nsview_->UpdateAccessibilityTree(value);
}

}  // namespace client
