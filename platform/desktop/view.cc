#include "platform/desktop/view.h"

#include <gtk/gtk.h>

#include <algorithm>

#include "platform/desktop/display.h"
#include "platform/desktop/view_widget.h"
#include "platform/desktop/window.h"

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

View::View(const Rect& frame) : frame_(frame) {
  if (!HasDisplay())
    return;
  widget_ = NewViewWidget(this);
  gtk_widget_show(widget_);
}

View::~View() {
  for (auto& subview : subviews_) {
    subview->superview_ = nullptr;
    if (widget_ && subview->widget_)
      gtk_container_remove(GTK_CONTAINER(widget_), subview->widget_);
  }
  if (!widget_)
    return;
  setContentWidget(nullptr);
  ForgetView(widget_);
  // A window's content view may still sit in the window's own box.
  if (GtkWidget* parent = gtk_widget_get_parent(widget_))
    gtk_container_remove(GTK_CONTAINER(parent), widget_);
  g_object_unref(widget_);
}

void View::setFrame(const Rect& frame) {
  setFrameOrigin(frame.origin);
  setFrameSize(frame.size);
}

void View::setFrameOrigin(const Point& origin) {
  frame_.origin = origin;
  placeAgain();
}

void View::setFrameSize(const Size& size) {
  const Size old_size = frame_.size;
  frame_.size = size;
  if (old_size == size)
    return;
  placeAgain();
  for (auto& subview : subviews_)
    subview->resizeWithOldSuperviewSize(old_size);
}

void View::placeAgain() {
  if (superview_ && superview_->widget_)
    gtk_widget_queue_allocate(superview_->widget_);
}

void View::setHidden(bool hidden) {
  hidden_ = hidden;
  if (widget_)
    gtk_widget_set_visible(widget_, !hidden);
  // Hiding took the keyboard focus from what the view holds; its window's
  // first responder takes it back as it shows.
  if (!hidden && window_ && window_->firstResponder() == this)
    takeKeyboardFocus();
}

void View::takeKeyboardFocus() {
  if (content_widget_ && !hidden_)
    gtk_widget_grab_focus(content_widget_);
}

void View::setContentWidget(GtkWidget* content) {
  if (!widget_ || content == content_widget_)
    return;
  if (content_widget_) {
    gtk_container_remove(GTK_CONTAINER(widget_), content_widget_);
    g_object_unref(content_widget_);
  }
  content_widget_ = content;
  if (!content_widget_)
    return;
  g_object_ref_sink(content_widget_);
  gtk_container_add(GTK_CONTAINER(widget_), content_widget_);
  gtk_widget_show(content_widget_);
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
  if (widget_ && view->widget_) {
    // The content view of a window may be handed on as a subview.
    if (GtkWidget* parent = gtk_widget_get_parent(view->widget_))
      gtk_container_remove(GTK_CONTAINER(parent), view->widget_);
    gtk_container_add(GTK_CONTAINER(widget_), view->widget_);
  }
  view->setWindow(window_);
}

void View::removeFromSuperview() {
  if (!superview_)
    return;
  CefRefPtr<View> self(this);  // The superview may hold the last reference.
  std::vector<CefRefPtr<View>>& siblings = superview_->subviews_;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), self), siblings.end());
  if (superview_->widget_ && widget_)
    gtk_container_remove(GTK_CONTAINER(superview_->widget_), widget_);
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
