#include "platform/desktop/window.h"

#include <algorithm>

#include "platform/desktop/screen.h"

namespace platform::desktop {
namespace {

double TitleBarHeight(unsigned style_mask) { return style_mask & kWindowStyleMaskTitled ? kTitleBarHeight : 0; }

}  // namespace

std::vector<Window*>& Window::liveWindows() {
  static auto* windows = new std::vector<Window*>();
  return *windows;
}

Window*& Window::keyWindowSlot() {
  static Window* key_window = nullptr;
  return key_window;
}

Window::Window(const Rect& content_rect, unsigned style_mask)
    : style_mask_(style_mask),
      frame_(frameRectForContentRect(content_rect, style_mask)),
      content_view_(new View(Rect{{0, 0}, content_rect.size})) {
  content_view_->setWindow(this);
  liveWindows().push_back(this);
}

Window::~Window() {
  if (keyWindowSlot() == this)
    keyWindowSlot() = nullptr;
  std::vector<Window*>& windows = liveWindows();
  windows.erase(std::remove(windows.begin(), windows.end(), this), windows.end());
  first_responder_ = nullptr;
  content_view_->tearDown();
  content_view_->setWindow(nullptr);
}

Rect Window::frameRectForContentRect(const Rect& content_rect, unsigned style_mask) {
  Rect frame = content_rect;
  frame.size.height += TitleBarHeight(style_mask);
  return frame;
}

Rect Window::contentRectForFrameRect(const Rect& frame, unsigned style_mask) {
  Rect content = frame;
  content.size.height -= TitleBarHeight(style_mask);
  return content;
}

Rect Window::frameRectForContentRect(const Rect& content_rect) const {
  return frameRectForContentRect(content_rect, style_mask_);
}

Rect Window::contentRectForFrameRect(const Rect& frame) const { return contentRectForFrameRect(frame, style_mask_); }

void Window::setStyleMask(unsigned style_mask) {
  style_mask_ = style_mask;
  content_view_->setFrameSize(contentRectForFrameRect(frame_).size);
}

void Window::setFrame(const Rect& frame, bool display) {
  (void)display;
  frame_ = frame;
  zoomed_ = false;
  content_view_->setFrameSize(contentRectForFrameRect(frame_).size);
}

void Window::setContentView(CefRefPtr<View> view) {
  if (!view || view == content_view_)
    return;
  view->removeFromSuperview();
  content_view_->setWindow(nullptr);
  content_view_ = view;
  content_view_->setFrame(Rect{{0, 0}, contentRectForFrameRect(frame_).size});
  content_view_->setWindow(this);
}

void Window::orderFront() { visible_ = true; }

void Window::orderOut() {
  visible_ = false;
  resignKey();
}

void Window::makeKeyAndOrderFront() {
  orderFront();
  makeKeyWindow();
}

void Window::makeKeyWindow() {
  if (!canBecomeKeyWindow() || isKeyWindow())
    return;
  if (Window* previous = keyWindowSlot())
    previous->resignKey();
  keyWindowSlot() = this;
  if (delegate_)
    delegate_->windowDidBecomeKey(this);
}

bool Window::isKeyWindow() const { return keyWindowSlot() == this; }

void Window::resignKey() {
  if (!isKeyWindow())
    return;
  keyWindowSlot() = nullptr;
  if (delegate_)
    delegate_->windowDidResignKey(this);
}

void Window::miniaturize() {
  if (miniaturized_)
    return;
  miniaturized_ = true;
  resignKey();
  if (delegate_)
    delegate_->windowDidMiniaturize(this);
}

void Window::deminiaturize() {
  if (!miniaturized_)
    return;
  miniaturized_ = false;
  visible_ = true;
  if (delegate_)
    delegate_->windowDidDeminiaturize(this);
}

void Window::zoom() {
  if (zoomed_) {
    setFrame(unzoomed_frame_, true);
    return;
  }
  const Screen* on = screen() ? screen() : Screen::mainScreen();
  if (!on)
    return;
  const Rect unzoomed = frame_;
  setFrame(on->visibleFrame(), true);
  unzoomed_frame_ = unzoomed;
  zoomed_ = true;
}

Screen* Window::screen() const {
  for (Screen* screen : Screen::screens()) {
    if (RectsIntersect(frame_, screen->frame()))
      return screen;
  }
  return nullptr;
}

void Window::performClose() {
  CefRefPtr<Window> self(this);
  if (delegate_ && !delegate_->windowShouldClose(this))
    return;
  close();
}

void Window::close() {
  CefRefPtr<Window> self(this);
  orderOut();
  if (delegate_)
    delegate_->windowWillClose(this);
}

void Window::sendEvent(const Event& event) {
  CefRefPtr<View> target = first_responder_ ? first_responder_ : content_view_;
  if (event.type == EventType::KeyDown)
    target->keyDown(event);
  else
    target->keyUp(event);
}

}  // namespace platform::desktop
