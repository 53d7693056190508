// What the host of a windowless browser tells it, handed to its off-screen
// view on the UI thread. Windowed browsers have none and ignore it all.
#include "platform/framework/engine/browser_impl.h"

#include <algorithm>

namespace cef_engine {

// The argument is stored before the view is told, and for windowed browsers too. The view hears a
// plain yes or no: STATE_ENABLED arrives as true, STATE_DEFAULT and STATE_DISABLED both as false.
void BrowserImpl::SetAccessibilityState(cef_state_t accessibility_state) {
  accessibility_state_ = accessibility_state;
  OnUiThread([accessibility_state](BrowserImpl* self) {
    if (self->offscreen_)
      self->offscreen_->SetAccessibilityState(accessibility_state == STATE_ENABLED);
  });
}

void BrowserImpl::WasResized() {
  OnUiThread([](BrowserImpl* self) {
    if (self->offscreen_)
      self->offscreen_->WasResized();
  });
}

void BrowserImpl::WasHidden(bool hidden) {
  // Set for windowed browsers as well. The task below carries the argument, not this field, so
  // each call hands on its own value whatever a later call has stored.
  hidden_ = hidden;
  OnUiThread([hidden](BrowserImpl* self) {
    if (self->offscreen_)
      self->offscreen_->WasHidden(hidden);
  });
}

void BrowserImpl::Invalidate(PaintElementType type) {
  OnUiThread([type](BrowserImpl* self) {
    if (self->offscreen_)
      self->offscreen_->Invalidate(type);
  });
}

void BrowserImpl::SendMouseClickEvent(const CefMouseEvent& event, MouseButtonType type, bool mouse_up,
                                      int click_count) {
  // Capturing by value copies the event, so the task does not depend on the caller's reference
  // outliving this call.
  OnUiThread([=](BrowserImpl* self) {
    if (self->offscreen_)
      self->offscreen_->SendMouseClick(event, type, mouse_up, click_count);
  });
}

void BrowserImpl::SendMouseMoveEvent(const CefMouseEvent& event, bool mouse_leave) {
  OnUiThread([=](BrowserImpl* self) {
    if (self->offscreen_)
      self->offscreen_->SendMouseMove(event, mouse_leave);
  });
}

void BrowserImpl::SendMouseWheelEvent(const CefMouseEvent& event, int delta_x, int delta_y) {
  OnUiThread([=](BrowserImpl* self) {
    if (self->offscreen_)
      self->offscreen_->SendMouseWheel(event, delta_x, delta_y);
  });
}

void BrowserImpl::SendFocusEvent(bool set_focus) {
  OnUiThread([set_focus](BrowserImpl* self) {
    if (self->offscreen_)
      self->offscreen_->SendFocus(set_focus);
  });
}

void BrowserImpl::SendCaptureLostEvent() {
  OnUiThread([](BrowserImpl* self) {
    if (self->offscreen_)
      self->offscreen_->SendCaptureLost();
  });
}

// The underlines and the replacement range are not passed on: the view gets the text and one
// cursor position, taken from the end of the selection.
void BrowserImpl::ImeSetComposition(const CefString& text, const std::vector<CefCompositionUnderline>&, const CefRange&,
                                    const CefRange& selection_range) {
  const std::string composition = text.ToString();
  // A negative end is raised to 0 before the cast: 3 stays 3, but -1 would otherwise turn into
  // 4294967295.
  const unsigned cursor = static_cast<unsigned>(std::max(selection_range.to, 0));
  OnUiThread([composition, cursor](BrowserImpl* self) {
    if (self->offscreen_)
      self->offscreen_->SetComposition(composition, cursor);
  });
}

// The replacement range and the relative cursor position are dropped; only the text reaches the
// view.
void BrowserImpl::ImeCommitText(const CefString& text, const CefRange&, int) {
  const std::string committed = text.ToString();
  OnUiThread([committed](BrowserImpl* self) {
    if (self->offscreen_)
      self->offscreen_->CommitText(committed);
  });
}

void BrowserImpl::ImeFinishComposingText(bool) {
  OnUiThread([](BrowserImpl* self) {
    if (self->offscreen_)
      self->offscreen_->FinishComposing();
  });
}

// Cancelling takes the same way as ImeSetComposition: an empty text with the cursor at 0 replaces
// what was being composed, and nothing is committed.
void BrowserImpl::ImeCancelComposition() {
  OnUiThread([](BrowserImpl* self) {
    if (self->offscreen_)
      self->offscreen_->SetComposition(std::string(), 0);
  });
}

}  // namespace cef_engine
