/*
 * Turns the desktop's mouse, wheel and focus events into browser host events and asks the browser
 * to repaint when its window needs it. A mouse point goes from window to top-left view
 * coordinates, then to device pixels, is shifted if it lies over a moved popup, and ends in
 * logical page coordinates. The browser window and renderer are borrowed pointers that detach()
 * clears, so the browser is looked up anew for each use. Two states span several events: a shifted
 * right-button drag, which spins the renderer instead of reaching the page, and a wheel gesture,
 * watched until it ends.
 */
#include "osr/browser_opengl_view.h"

#include "include/wrapper/cef_closure_task.h"
#include "osr/browser_window_osr_mac.h"
#include "osr/osr_renderer.h"
#include "shell/geometry_util.h"
#include "shell/main_context.h"

namespace client {

using platform::desktop::Event;
using platform::desktop::EventType;
using platform::desktop::Point;
using platform::desktop::Rect;

namespace {

constexpr float kMinimumScale = 1.0f;
constexpr float kMaximumScale = 4.0f;
// The drags the page can take: text and files.
const std::vector<std::string> kDraggedTypes = {"org.CEF.drag-dummy-type", "text/plain", "text/uri-list",
                                                "UTF8_STRING"};

}  // namespace

BrowserOpenGLView::BrowserOpenGLView(const Rect& frame, BrowserWindowOsrMac* browser_window, OsrRenderer* renderer)
    : OpenGLView(frame), browser_window_(browser_window), renderer_(renderer) {
  resetDragDrop();
  registerForDraggedTypes(kDraggedTypes);
}

// The monitor's callback holds a bare pointer to this view, so it must be removed before the view
// is gone.
BrowserOpenGLView::~BrowserOpenGLView() { removeWheelMonitor(); }

// From here on getBrowser() answers null and the popup queries report no popup and no offset. The
// text input client is made on first use, so it may not exist yet.
void BrowserOpenGLView::detach() {
  removeWheelMonitor();
  renderer_ = nullptr;
  browser_window_ = nullptr;
  if (text_input_client_)
    text_input_client_->detach();
}

CefRefPtr<CefBrowser> BrowserOpenGLView::getBrowser() const {
  return browser_window_ ? browser_window_->GetBrowser() : nullptr;
}

// Closing right here would end the browser window while its window tears
// its views down, so the close waits for the next turn of the main loop.
void BrowserOpenGLView::viewWillTearDown() {
  CefRefPtr<CefBrowser> browser = getBrowser();
  if (!browser)
    return;
  // The task holds its own reference to the browser and nothing of the view, which may be gone
  // when it runs. True forces the close, so the page cannot hold it up with a prompt.
  CefPostTask(TID_UI, base::Closure([browser] { browser->GetHost()->CloseBrowser(true); }));
}

void BrowserOpenGLView::resetDeviceScaleFactor() { setDeviceScaleFactor(float(backingScaleFactor())); }

void BrowserOpenGLView::setDeviceScaleFactor(float device_scale_factor) {
  // The negated comparison also turns away NaN, which a plain less-than would let through. With
  // 1.0 stored, 2.0 is taken, while 0.5 or 5.0 leaves 1.0 in place. An unchanged factor returns
  // here too, sparing the browser a needless resize.
  if (device_scale_factor == device_scale_factor_ || !(device_scale_factor >= kMinimumScale) ||
      device_scale_factor > kMaximumScale)
    return;
  device_scale_factor_ = device_scale_factor;
  if (CefRefPtr<CefBrowser> browser = getBrowser()) {
    // The new factor is stored before these calls, because they make the browser ask for its
    // screen info and size again.
    browser->GetHost()->NotifyScreenInfoChanged();
    browser->GetHost()->WasResized();
  }
}

bool BrowserOpenGLView::isOverPopupWidget(int x, int y) const {
  if (!renderer_)
    return false;
  const CefRect& rc = renderer_->popup_rect();
  // The right and bottom edges lie outside: a popup at x 100 with width 50 covers 100 to 149. An
  // empty rectangle contains no point.
  return x >= rc.x && x < rc.x + rc.width && y >= rc.y && y < rc.y + rc.height;
}

int BrowserOpenGLView::getPopupXOffset() const {
  // The distance from where the popup is drawn to where the page placed it: placed at x 900 and
  // drawn at 800 gives 100. Zero when it was not moved.
  return renderer_ ? renderer_->original_popup_rect().x - renderer_->popup_rect().x : 0;
}

int BrowserOpenGLView::getPopupYOffset() const {
  return renderer_ ? renderer_->original_popup_rect().y - renderer_->popup_rect().y : 0;
}

void BrowserOpenGLView::applyPopupOffset(int& x, int& y) const {
  if (!isOverPopupWidget(x, y))
    return;
  // Takes a point on the popup as drawn to the same spot as the page sees it: with an offset of
  // 100, x 810 becomes 910.
  x += getPopupXOffset();
  y += getPopupYOffset();
}

Point BrowserOpenGLView::getClickPointForEvent(const Event& event) const {
  const Point point = convertPointFromWindow(event.locationInWindow);
  // Flips y, which the view counts up from its bottom edge: in a view 600 high, 150 becomes 450.
  return Point{point.x, frame().size.height - point.y};
}

uint32_t BrowserOpenGLView::getModifiersForEvent(const Event& event) {
  uint32_t modifiers = 0;
  const struct {
    unsigned flag;
    uint32_t modifier;
  } flags[] = {
      {platform::desktop::kEventModifierFlagCapsLock, EVENTFLAG_CAPS_LOCK_ON},
      {platform::desktop::kEventModifierFlagShift, EVENTFLAG_SHIFT_DOWN},
      {platform::desktop::kEventModifierFlagControl, EVENTFLAG_CONTROL_DOWN},
      {platform::desktop::kEventModifierFlagOption, EVENTFLAG_ALT_DOWN},
      {platform::desktop::kEventModifierFlagCommand, EVENTFLAG_COMMAND_DOWN},
  };
  for (const auto& entry : flags) {
    if (event.modifierFlags & entry.flag)
      modifiers |= entry.modifier;
  }
  // The button comes from the event's own type, not from a record of held buttons, so a plain move
  // carries none. A left drag with shift held gives EVENTFLAG_SHIFT_DOWN and
  // EVENTFLAG_LEFT_MOUSE_BUTTON together.
  switch (event.type) {
    case EventType::LeftMouseDown:
    case EventType::LeftMouseUp:
    case EventType::LeftMouseDragged:
      modifiers |= EVENTFLAG_LEFT_MOUSE_BUTTON;
      break;
    case EventType::RightMouseDown:
    case EventType::RightMouseUp:
    case EventType::RightMouseDragged:
      modifiers |= EVENTFLAG_RIGHT_MOUSE_BUTTON;
      break;
    case EventType::OtherMouseDown:
    case EventType::OtherMouseUp:
    case EventType::OtherMouseDragged:
      modifiers |= EVENTFLAG_MIDDLE_MOUSE_BUTTON;
      break;
    case EventType::KeyDown:
    case EventType::KeyUp:
    case EventType::FlagsChanged:
      if (isKeyPadEvent(event))
        modifiers |= EVENTFLAG_IS_KEY_PAD;
      // What a keypad key's native code types depends on it.
      if (event.modifierFlags & platform::desktop::kEventModifierFlagNumLock)
        modifiers |= EVENTFLAG_NUM_LOCK_ON;
      break;
    default:
      break;
  }
  return modifiers;
}

CefMouseEvent BrowserOpenGLView::getMouseEvent(const Event& event) const {
  const float scale = getDeviceScaleFactor();
  const Point backing = convertPointToBacking(getClickPointForEvent(event));
  int x = static_cast<int>(backing.x);
  int y = static_cast<int>(backing.y);
  // Must come before the conversion to logical units, since the popup's rectangles are in device
  // pixels.
  if (isOverPopupWidget(x, y))
    applyPopupOffset(x, y);
  CefMouseEvent mouse_event;
  mouse_event.x = DeviceToLogical(x, scale);
  mouse_event.y = DeviceToLogical(y, scale);
  mouse_event.modifiers = getModifiersForEvent(event);
  return mouse_event;
}

void BrowserOpenGLView::sendMouseClick(const Event& event, cef_mouse_button_type_t type, bool is_up) {
  CefRefPtr<CefBrowser> browser = getBrowser();
  if (!browser)
    return;
  CefMouseEvent mouse_event = getMouseEvent(event);
  // The point is worked out again without the popup's offset, which mouse_event may already
  // include.
  const Point backing = convertPointToBacking(getClickPointForEvent(event));
  const int x = static_cast<int>(backing.x);
  const int y = static_cast<int>(backing.y);
  if (!is_up) {
    // Remembers whether the press fell on the page itself, for the release to compare with.
    was_last_mouse_down_on_view_ = !isOverPopupWidget(x, y);
  } else if (was_last_mouse_down_on_view_ && isOverPopupWidget(x, y) && (getPopupXOffset() || getPopupYOffset())) {
    // Pressed on the page, let go over a popup moved to fit: the page gets
    // its release where it lies, without the popup's offset, so that no
    // button stays down.
    mouse_event.x = DeviceToLogical(x, getDeviceScaleFactor());
    mouse_event.y = DeviceToLogical(y, getDeviceScaleFactor());
  }
  browser->GetHost()->SendMouseClickEvent(mouse_event, type, is_up, event.clickCount);
}

void BrowserOpenGLView::mouseDown(const Event& event) { sendMouseClick(event, MBT_LEFT, false); }

void BrowserOpenGLView::mouseUp(const Event& event) { sendMouseClick(event, MBT_LEFT, true); }

void BrowserOpenGLView::otherMouseDown(const Event& event) { sendMouseClick(event, MBT_MIDDLE, false); }

void BrowserOpenGLView::otherMouseUp(const Event& event) { sendMouseClick(event, MBT_MIDDLE, true); }

void BrowserOpenGLView::rightMouseDown(const Event& event) {
  // Shift with the right button starts spinning the view, and the page is not told of the press.
  // Both positions start equal, so the first move adds only its own distance.
  if (event.modifierFlags & platform::desktop::kEventModifierFlagShift) {
    cur_mouse_pos_ = last_mouse_pos_ = getClickPointForEvent(event);
    rotating_ = true;
    return;
  }
  sendMouseClick(event, MBT_RIGHT, false);
}

void BrowserOpenGLView::rightMouseUp(const Event& event) {
  // Goes by the state and not by the shift key, which may have been let go during the drag. The
  // release is kept from the page, which never saw the press; the spin returns to zero and a
  // repaint shows it.
  if (rotating_) {
    if (renderer_)
      renderer_->SetSpin(0, 0);
    rotating_ = false;
    if (CefRefPtr<CefBrowser> browser = getBrowser())
      browser->GetHost()->Invalidate(PET_VIEW);
    return;
  }
  sendMouseClick(event, MBT_RIGHT, true);
}

void BrowserOpenGLView::mouseMoved(const Event& event) {
  CefRefPtr<CefBrowser> browser = getBrowser();
  if (!browser)
    return;
  if (rotating_) {
    cur_mouse_pos_ = getClickPointForEvent(event);
    if (renderer_) {
      // Passes on the distance since the previous event, not since the press: moves from x 10 to
      // 14 and then to 20 add 4 and 6.
      renderer_->IncrementSpin(float(cur_mouse_pos_.x - last_mouse_pos_.x),
                               float(cur_mouse_pos_.y - last_mouse_pos_.y));
    }
    last_mouse_pos_ = cur_mouse_pos_;
    browser->GetHost()->Invalidate(PET_VIEW);
    return;
  }
  browser->GetHost()->SendMouseMoveEvent(getMouseEvent(event), false);
}

void BrowserOpenGLView::mouseExited(const Event& event) {
  // True marks the event as the pointer leaving the view, so the page can end its hover state.
  if (CefRefPtr<CefBrowser> browser = getBrowser())
    browser->GetHost()->SendMouseMoveEvent(getMouseEvent(event), true);
}

void BrowserOpenGLView::scrollWheel(const Event& event) {
  // One monitor at a time: a gesture that begins while another is still watched keeps the existing
  // one.
  if (event.phase == platform::desktop::kEventPhaseBegan && !endWheelMonitor_) {
    endWheelMonitor_ = platform::desktop::AddLocalMonitorForScrollWheel([this](const GdkEvent* scroll) {
      shortCircuitScrollWheelEvent(scrollEventFrom(scroll), isEventForView(scroll));
    });
  }
  // Kept in window coordinates, updated with each wheel event over the view, so that an end
  // arriving elsewhere can be placed at the last of them.
  gesture_location_ = event.locationInWindow;
  sendScrollWheelEvet(event);
}

void BrowserOpenGLView::shortCircuitScrollWheelEvent(const Event& event, bool for_this_view) {
  if (event.phase != platform::desktop::kEventPhaseEnded && event.phase != platform::desktop::kEventPhaseCancelled)
    return;
  // The view's own end comes to scrollWheel too. One that ended elsewhere
  // belongs to what the gesture scrolled: the page hears it where the
  // gesture last was over the view, as a page hears nothing off its view.
  if (!for_this_view) {
    // The copy keeps the event's phase and deltas and changes just the place.
    Event end = event;
    end.locationInWindow = gesture_location_;
    sendScrollWheelEvet(end);
  }
  // Runs for an end over this view as well, where scrollWheel delivers the event and this method
  // only stops the watch.
  removeWheelMonitor();
}

void BrowserOpenGLView::sendScrollWheelEvet(const Event& event) {
  CefRefPtr<CefBrowser> browser = getBrowser();
  if (!browser)
    return;
  browser->GetHost()->SendMouseWheelEvent(getMouseEvent(event), static_cast<int>(event.scrollingDeltaX),
                                          static_cast<int>(event.scrollingDeltaY));
}

void BrowserOpenGLView::removeWheelMonitor() {
  if (!endWheelMonitor_)
    return;
  platform::desktop::RemoveMonitor(endWheelMonitor_);
  // Cleared so that a repeated call does nothing and the next gesture can install a monitor again.
  endWheelMonitor_ = nullptr;
}

void BrowserOpenGLView::becomeFirstResponder() {
  // The desktop's input method starts reading the view's keys.
  inputContext();
  if (CefRefPtr<CefBrowser> browser = getBrowser())
    browser->GetHost()->SendFocusEvent(true);
}

void BrowserOpenGLView::resignFirstResponder() {
  if (CefRefPtr<CefBrowser> browser = getBrowser())
    browser->GetHost()->SendFocusEvent(false);
}

void BrowserOpenGLView::reshape() {
  // Carries no size: the browser asks for the view's rectangle itself in answer.
  if (CefRefPtr<CefBrowser> browser = getBrowser())
    browser->GetHost()->WasResized();
}

void BrowserOpenGLView::drawRect(const Rect&) {
  // X keeps nothing of an OpenGL window that was covered or unmapped: the
  // browser paints it again; before the browser, the background colour.
  if (CefRefPtr<CefBrowser> browser = getBrowser()) {
    browser->GetHost()->Invalidate(PET_VIEW);
    return;
  }
  platform::gl::Context* context = openGLContext();
  if (!context)
    return;
  const cef_color_t color =
      MainContext::Get() ? MainContext::Get()->GetBackgroundColor() : CefColorSetARGB(255, 255, 255, 255);
  // OpenGL calls act on the current context, so it is made current before the clear and released
  // after the buffer is shown.
  context->MakeCurrent();
  glClearColor(CefColorGetR(color) / 255.0f, CefColorGetG(color) / 255.0f, CefColorGetB(color) / 255.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  context->FlushBuffer();
  platform::gl::Context::ClearCurrent();
}

}  // namespace client
