// A rectangle in a window's view hierarchy. Views are reference counted; a
// superview holds its subviews. When a window goes away it tears its whole
// hierarchy down (viewWillTearDown) before the views lose their window.
// With a display each view is a GTK container (view_widget.h) inside its
// superview's, so the hierarchy is drawn where its frames say.
#pragma once

#include <vector>

#include "include/base/cef_ref_counted.h"
#include "platform/desktop/event.h"
#include "platform/desktop/geometry.h"

typedef struct _GtkWidget GtkWidget;

namespace platform::desktop {

class Window;

// How a view follows its superview's size changes (Cocoa's values). The
// change along an axis is shared equally by that axis's flexible parts.
enum AutoresizingMask : unsigned {
  kViewNotSizable = 0,
  kViewMinXMargin = 1,
  kViewWidthSizable = 2,
  kViewMaxXMargin = 4,
  kViewMinYMargin = 8,
  kViewHeightSizable = 16,
  kViewMaxYMargin = 32,
};

// The backing layer of a layer-backed view.
struct Layer {
  Rect frame;
  double cornerRadius = 0;
  bool masksToBounds = false;
};

class View : public CefBaseRefCounted {
 public:
  explicit View(const Rect& frame = Rect());

  Rect frame() const { return frame_; }
  Rect bounds() const { return Rect{{0, 0}, frame_.size}; }
  void setFrame(const Rect& frame);
  void setFrameOrigin(const Point& origin);
  // Resizes the subviews by their autoresizing masks.
  void setFrameSize(const Size& size);

  bool isHidden() const { return hidden_; }
  void setHidden(bool hidden);

  bool wantsLayer() const { return layer_backed_; }
  void setWantsLayer(bool wants_layer);
  // Null unless the view is layer-backed.
  Layer* layer() { return layer_backed_ ? &layer_ : nullptr; }

  unsigned autoresizingMask() const { return autoresizing_mask_; }
  void setAutoresizingMask(unsigned mask) { autoresizing_mask_ = mask; }

  void addSubview(CefRefPtr<View> view);
  void removeFromSuperview();
  const std::vector<CefRefPtr<View>>& subviews() const { return subviews_; }
  View* superview() const { return superview_; }
  Window* window() const { return window_; }

  // Key events: unhandled ones go up to the superview.
  virtual void keyDown(const Event& event);
  virtual void keyUp(const Event& event);

  // The window holding this view is going away, and the hierarchy with it.
  virtual void viewWillTearDown() {}

  // The view's container on the display; null without a display.
  GtkWidget* widget() const { return widget_; }

 protected:
  ~View() override;
  // Shows `content` (a control's own widget) over the whole view, holding
  // it; null takes it away.
  void setContentWidget(GtkWidget* content);
  GtkWidget* contentWidget() const { return content_widget_; }

 private:
  friend class Window;
  void setWindow(Window* window);
  // What the view shows gets the keyboard focus within its window, if it
  // is not hidden.
  void takeKeyboardFocus();
  void tearDown();
  void resizeWithOldSuperviewSize(const Size& old_size);
  // The superview's container lays its children out again.
  void placeAgain();

  Rect frame_;
  bool hidden_ = false;
  bool layer_backed_ = false;
  Layer layer_;
  unsigned autoresizing_mask_ = kViewNotSizable;
  std::vector<CefRefPtr<View>> subviews_;
  View* superview_ = nullptr;
  Window* window_ = nullptr;
  GtkWidget* widget_ = nullptr;
  GtkWidget* content_widget_ = nullptr;

  IMPLEMENT_REFCOUNTING(View);
};

}  // namespace platform::desktop
