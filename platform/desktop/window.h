// A top-level window (geometry.h has the conventions). Windows are reference
// counted: a window lives while someone holds it, visible or not. When the
// last reference goes, the window tears its view hierarchy down.
//
// With a display the window is a GtkWindow, and the window manager has the
// last word. Where Cocoa answers at once and the window manager answers
// later, the window reports what was asked at once (frame, minimized,
// zoomed, visible) and then what the window manager made of it, as GDK tells
// it; the delegate hears of minimizing and of the key window only when the
// window manager has done it. The key window is GTK's active window.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "include/base/cef_ref_counted.h"
#include "platform/desktop/color.h"
#include "platform/desktop/event.h"
#include "platform/desktop/geometry.h"
#include "platform/desktop/view.h"
#include "platform/desktop/window_delegate.h"

typedef struct _GtkWindow GtkWindow;
typedef struct _GtkCssProvider GtkCssProvider;
typedef union _GdkEvent GdkEvent;

namespace platform::desktop {

class Screen;
struct WindowEvents;

enum WindowStyleMask : unsigned {
  kWindowStyleMaskBorderless = 0,
  kWindowStyleMaskTitled = 1,
  kWindowStyleMaskClosable = 2,
  kWindowStyleMaskMiniaturizable = 4,
  kWindowStyleMaskResizable = 8,
  kWindowStyleMaskUnifiedTitleAndToolbar = 4096,
};

// The title bar of a titled window until the window manager has shown what
// it adds around such windows.
constexpr double kTitleBarHeight = 22;

// Collection behaviour: how the window takes part in Spaces (Cocoa's values).
constexpr int kWindowCollectionBehaviorManaged = 4;

// What the window manager puts around a window's content, in points.
struct Decorations {
  double left = 0;
  double right = 0;
  double top = 0;
  double bottom = 0;
};

class Window : public CefBaseRefCounted {
 public:
  // A hidden window with an empty content view of `content_rect`'s size.
  Window(const Rect& content_rect, unsigned style_mask);

  // Titled windows have the window manager's decorations; every window but
  // a borderless one shows the application's main menu above its content.
  static Rect frameRectForContentRect(const Rect& content_rect, unsigned style_mask);
  static Rect contentRectForFrameRect(const Rect& frame, unsigned style_mask);
  Rect frameRectForContentRect(const Rect& content_rect) const;
  Rect contentRectForFrameRect(const Rect& frame) const;
  // The decorations of titled windows, as the window manager last drew them.
  static Decorations titledDecorations();

  // The name of the window's class, as the window system knows it.
  virtual std::string className() const { return "NSWindow"; }

  unsigned styleMask() const { return style_mask_; }
  // Keeps the frame; the content view takes the new content size.
  void setStyleMask(unsigned style_mask);

  Rect frame() const { return frame_; }
  // Asks the window manager for the frame; `display` asks for a redraw,
  // which GTK does by itself.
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
  // Zoomed: the window covers the visible frame of its screen (maximized);
  // zoom() toggles between that and the frame it had before.
  bool isZoomed() const { return zoomed_; }
  void zoom();

  // Levels above the normal one (0) keep the window above normal windows.
  // Such a window given a screen's whole frame is made full screen, since
  // window managers let no other window cover their panels.
  int level() const { return level_; }
  void setLevel(int level);
  const std::string& title() const { return title_; }
  void setTitle(std::string title);
  Color backgroundColor() const { return background_color_; }
  void setBackgroundColor(const Color& color);
  bool isOpaque() const { return opaque_; }
  void setOpaque(bool opaque) { opaque_ = opaque; }
  bool hasShadow() const { return has_shadow_; }
  void setHasShadow(bool has_shadow) { has_shadow_ = has_shadow; }
  int collectionBehavior() const { return collection_behavior_; }
  void setCollectionBehavior(int behavior) { collection_behavior_ = behavior; }
  // Device pixels per point of the screen the window is on.
  double backingScaleFactor() const;

  // Not held: the delegate must outlive its time as the delegate.
  WindowDelegate* delegate() const { return delegate_; }
  void setDelegate(WindowDelegate* delegate) { delegate_ = delegate; }

  // The screen the frame lies on; null when it lies on none.
  Screen* screen() const;

  // The close button (also the window manager's close): asks the delegate,
  // then closes.
  void performClose();
  // Orders the window out and tells the delegate; the window stays alive
  // while it is held.
  virtual void close();

  // Key events go to the first responder (the content view unless another
  // view was made first responder).
  void sendEvent(const Event& event);
  // The view also takes the display's keyboard focus, now or, if hidden,
  // once it is shown.
  void makeFirstResponder(CefRefPtr<View> view);
  View* firstResponder() const { return first_responder_.get(); }

  // The window on the display: the GtkWindow, and its X window's number;
  // null and 0 without a display (or, for the number, on Wayland).
  GtkWindow* gtkWindow() const { return gtk_window_; }
  unsigned long windowNumber() const;

 protected:
  ~Window() override;

 private:
  friend class Application;
  friend struct WindowEvents;
  // Every live window, oldest first, and the key window.
  static std::vector<Window*>& liveWindows();
  static Window*& keyWindowSlot();
  void becomeKey();
  void resignKey();

  // The display side.
  void buildGtkWindow();
  void destroyGtkWindow();
  // The application's main menu changed: the menu bar follows it, the frame
  // stays and the content view takes what is left.
  void mainMenuDidChange();
  void buildMenuBar();
  bool showsMenuBar() const;
  void showOnDisplay(bool take_focus);
  // Asks the window manager to give the window `frame`.
  void requestFrame(const Rect& frame);
  bool coversAScreenFromAbove(const Rect& frame) const;
  // What the window manager reports.
  void windowManagerDidMap();
  // The window's own area inside the decorations, in GDK's coordinates.
  void windowManagerDidConfigure(int x, int y, int width, int height);
  void windowManagerDidChangeState(unsigned changed, unsigned state);
  void windowManagerDidFocus(bool in);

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

  GtkWindow* gtk_window_ = nullptr;
  GtkWidget* box_ = nullptr;
  GtkWidget* menu_bar_ = nullptr;
  GtkCssProvider* background_css_ = nullptr;
  // The window manager shows the window; until then it answers nothing.
  bool mapped_ = false;
  // The frame last asked of the window manager.
  Rect requested_frame_;
  // Minimized, as the window manager last reported it.
  bool reported_miniaturized_ = false;
  // Set while the window manager's answer is taken in: the content size it
  // gave, which setFrame() uses instead of asking for the frame again.
  std::optional<Size> answered_content_size_;

  IMPLEMENT_REFCOUNTING(Window);
};

}  // namespace platform::desktop
