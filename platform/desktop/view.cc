#include "platform/desktop/view.h"

#include <algorithm>

namespace platform::desktop {
namespace {

// One axis of an autoresize: the margin before the view, its length and the
// margin after it; the flexible ones share the superview's change `delta`
// equally.
void ResizeAxis(double& position, double& length, double delta, bool min_flexible, bool length_flexible,
                bool max_flexible) {
  const int flexible = int(min_flexible) + int(length_flexible) + int(max_flexible);
  if (flexible == 0 || delta == 0)
    return;
  const double share = delta / flexible;
  if (min_flexible)
    position += share;
  if (length_flexible)
    length += share;
}

}  // namespace

View::View(const Rect& frame) : frame_(frame) {}

View::~View() {
  for (auto& subview : subviews_)
    subview->superview_ = nullptr;
}

void View::setFrame(const Rect& frame) {
  setFrameOrigin(frame.origin);
  setFrameSize(frame.size);
}

void View::setFrameOrigin(const Point& origin) { frame_.origin = origin; }

void View::setFrameSize(const Size& size) {
  const Size old_size = frame_.size;
  frame_.size = size;
  if (old_size == size)
    return;
  for (auto& subview : subviews_)
    subview->resizeWithOldSuperviewSize(old_size);
}

void View::resizeWithOldSuperviewSize(const Size& old_size) {
  const Size size = superview_->frame_.size;
  Rect frame = frame_;
  ResizeAxis(frame.origin.x, frame.size.width, size.width - old_size.width,
             autoresizing_mask_ & kViewMinXMargin, autoresizing_mask_ & kViewWidthSizable,
             autoresizing_mask_ & kViewMaxXMargin);
  ResizeAxis(frame.origin.y, frame.size.height, size.height - old_size.height,
             autoresizing_mask_ & kViewMinYMargin, autoresizing_mask_ & kViewHeightSizable,
             autoresizing_mask_ & kViewMaxYMargin);
  setFrame(frame);
}

void View::setWantsLayer(bool wants_layer) {
  if (wants_layer && !layer_backed_)
    layer_ = Layer{bounds(), 0, false};
  layer_backed_ = wants_layer;
}

void View::addSubview(CefRefPtr<View> view) {
  if (!view || view.get() == this)
    return;
  view->removeFromSuperview();
  view->superview_ = this;
  subviews_.push_back(view);
  view->setWindow(window_);
}

void View::removeFromSuperview() {
  if (!superview_)
    return;
  CefRefPtr<View> self(this);  // The superview may hold the last reference.
  std::vector<CefRefPtr<View>>& siblings = superview_->subviews_;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), self), siblings.end());
  superview_ = nullptr;
  setWindow(nullptr);
}

void View::setWindow(Window* window) {
  window_ = window;
  for (auto& subview : subviews_)
    subview->setWindow(window);
}

void View::tearDown() {
  viewWillTearDown();
  // A copy: a view may leave its superview while it is torn down.
  const std::vector<CefRefPtr<View>> subviews = subviews_;
  for (auto& subview : subviews)
    subview->tearDown();
}

void View::keyDown(const Event& event) {
  if (superview_)
    superview_->keyDown(event);
}

void View::keyUp(const Event& event) {
  if (superview_)
    superview_->keyUp(event);
}

}  // namespace platform::desktop
