// A top-level window (geometry.h has the conventions). Windows are reference
// counted: a window lives while someone holds it, visible or not. When the
// last reference goes, the window tears its view hierarchy down.
#pragma once

#include <string>
#include <vector>

#include "include/base/cef_ref_counted.h"
#include "platform/desktop/color.h"
#include "platform/desktop/event.h"
#include "platform/desktop/geometry.h"
#include "platform/desktop/view.h"
#include "platform/desktop/window_delegate.h"

namespace platform::desktop {

class Screen;

enum WindowStyleMask : unsigned {
  kWindowStyleMaskBorderless = 0,
  kWindowStyleMaskTitled = 1,
  kWindowStyleMaskClosable = 2,
  kWindowStyleMaskMiniaturizable = 4,
  kWindowStyleMaskResizable = 8,
  kWindowStyleMaskUnifiedTitleAndToolbar = 4096,
};

constexpr double kTitleBarHeight = 22;

// Collection behaviour: how the window takes part in Spaces (Cocoa's values).
constexpr int kWindowCollectionBehaviorManaged = 4;

class Window : public CefBaseRefCounted {
 public:
  // A hidden window with an empty content view of `content_rect`'s size.
  Window(const Rect& content_rect, unsigned style_mask);

  static Rect frameRectForContentRect(const Rect& content_rect, unsigned style_mask);
  static Rect contentRectForFrameRect(const Rect& frame, unsigned style_mask);
  Rect frameRectForContentRect(const Rect& content_rect) const;
  Rect contentRectForFrameRect(const Rect& frame) const;

  // The name of the window's class, as the window system knows it.
  virtual std::string className() const { return "NSWindow"; }

  unsigned styleMask() const { return style_mask_; }
  // Keeps the frame; the content view takes the new content size.
  void setStyleMask(unsigned style_mask);

  Rect frame() const { return frame_; }
  // `display` asks for a redraw, which the stand-in has none of.
  virtual void setFrame(const Rect& frame, bool display);

  View* contentView() const { return content_view_.get(); }
  // The view takes the whole content rectangle.
  virtual void setContentView(CefRefPtr<View> view);

  // Ordered in and not minimized.
  bool isVisible() const { return visible_ && !miniaturized_; }
  void orderFront();
  void orderOut();
  void makeKeyAndOrderFront();
  void makeKeyWindow();
  bool isKeyWindow() const;
  // By default only titled windows can become key or main.
  virtual bool canBecomeKeyWindow() const { return style_mask_ & kWindowStyleMaskTitled; }
  virtual bool canBecomeMainWindow() const { return style_mask_ & kWindowStyleMaskTitled; }

  bool isMiniaturized() const { return miniaturized_; }
  void miniaturize();
  void deminiaturize();
  // Zoomed: the window covers the visible frame of its screen; zoom()
  // toggles between that and the frame it had before.
  bool isZoomed() const { return zoomed_; }
  void zoom();

  int level() const { return level_; }
  void setLevel(int level) { level_ = level; }
  const std::string& title() const { return title_; }
  void setTitle(std::string title) { title_ = std::move(title); }
  Color backgroundColor() const { return background_color_; }
  void setBackgroundColor(const Color& color) { background_color_ = color; }
  bool isOpaque() const { return opaque_; }
  void setOpaque(bool opaque) { opaque_ = opaque; }
  bool hasShadow() const { return has_shadow_; }
  void setHasShadow(bool has_shadow) { has_shadow_ = has_shadow; }
  int collectionBehavior() const { return collection_behavior_; }
  void setCollectionBehavior(int behavior) { collection_behavior_ = behavior; }

  // Not held: the delegate must outlive its time as the delegate.
  WindowDelegate* delegate() const { return delegate_; }
  void setDelegate(WindowDelegate* delegate) { delegate_ = delegate; }

  // The screen the frame lies on; null when it lies on none.
  Screen* screen() const;

  // The close button: asks the delegate, then closes.
  void performClose();
  // Orders the window out and tells the delegate; the window stays alive
  // while it is held.
  virtual void close();

  // Key events go to the first responder (the content view unless another
  // view was made first responder).
  void sendEvent(const Event& event);
  void makeFirstResponder(CefRefPtr<View> view) { first_responder_ = view; }

 protected:
  ~Window() override;

 private:
  friend class Application;
  // Every live window, oldest first, and the key window.
  static std::vector<Window*>& liveWindows();
  static Window*& keyWindowSlot();
  void resignKey();

  unsigned style_mask_;
  Rect frame_;
  CefRefPtr<View> content_view_;
  CefRefPtr<View> first_responder_;
  bool visible_ = false;
  bool miniaturized_ = false;
  bool zoomed_ = false;
  Rect unzoomed_frame_;
  int level_ = 0;
  std::string title_;
  Color background_color_{1, 1, 1, 1};
  bool opaque_ = true;
  bool has_shadow_ = true;
  int collection_behavior_ = 0;
  WindowDelegate* delegate_ = nullptr;

  IMPLEMENT_REFCOUNTING(Window);
};

}  // namespace platform::desktop
