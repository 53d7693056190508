// A view drawn with OpenGL (Cocoa's NSOpenGLView) that hears the mouse,
// the wheel and focus as Cocoa's responder methods. With a display it is a
// native X window of its own inside the view's container, with a GLX
// context of the legacy profile; without one it has no context and hears
// nothing.
#pragma once

#include <memory>
#include <string>

#include "platform/desktop/event.h"
#include "platform/desktop/view.h"
#include "platform/gl/gl_context.h"

typedef union _GdkEvent GdkEvent;
typedef struct _GtkIMContext GtkIMContext;

namespace platform::desktop {

class OpenGLView : public View {
 public:
  explicit OpenGLView(const Rect& frame);

  // Null until the view is on the display, and where OpenGL cannot draw.
  gl::Context* openGLContext() const { return context_.get(); }
  // Device pixels per point of the view on its screen.
  double backingScaleFactor() const;

  // A window point of one of this view's events, in the view's own
  // coordinates (bottom-left origin).
  Point convertPointFromWindow(const Point& point) const;
  Point convertPointToBacking(const Point& point) const;
  Point convertPointFromBacking(const Point& point) const;
  Rect convertRectToBacking(const Rect& rect) const;
  Rect convertRectFromBacking(const Rect& rect) const;

  // Shows `cursor` (a GdkCursor) over the view; null: the default one.
  void setCursor(void* cursor);
  // Asks the window to take keyboard focus into this view, or to take it
  // away from it.
  void makeFirstResponder();
  void resignFocus();
  // Where a point of the view (top-left origin) lies on the screen, in the
  // display's own top-left coordinates.
  Point convertPointToScreen(const Point& point) const;

  // A scroll event of the application, in this view's terms, and whether it
  // is this view's own (the others reach it through a scroll monitor).
  Event scrollEventFrom(const GdkEvent* event) const;
  bool isEventForView(const GdkEvent* event) const;

  // The responder methods; the defaults do nothing.
  virtual void mouseDown(const Event&) {}
  virtual void mouseUp(const Event&) {}
  virtual void rightMouseDown(const Event&) {}
  virtual void rightMouseUp(const Event&) {}
  virtual void otherMouseDown(const Event&) {}
  virtual void otherMouseUp(const Event&) {}
  virtual void mouseMoved(const Event&) {}
  virtual void mouseDragged(const Event&) {}
  virtual void rightMouseDragged(const Event&) {}
  virtual void otherMouseDragged(const Event&) {}
  virtual void mouseEntered(const Event&) {}
  virtual void mouseExited(const Event&) {}
  virtual void scrollWheel(const Event&) {}
  virtual void becomeFirstResponder() {}
  virtual void resignFirstResponder() {}
  // Keys of the view: a modifier key's press and release is a flags change
  // (modifierFlags as they are after it), any other key's a key down or up.
  virtual void keyDown(const Event&) {}
  virtual void keyUp(const Event&) {}
  virtual void flagsChanged(const Event&) {}
  // The desktop's input method of the view, for its text-input context;
  // null without a display.
  GtkIMContext* inputMethod() const { return input_method_; }
  // Whether X's keycode is the keypad's clear key (its middle key without
  // Num Lock) with Shift and Num Lock as given.
  static bool isKeypadClearKey(int nativeKeyCode, bool shift, bool numLock);
  // The view's size on the display has changed (Cocoa's reshape).
  virtual void reshape() {}
  // The view needs its picture again; its context exists.
  virtual void drawRect(const Rect&) {}
  // The screen's scale for the view has changed.
  virtual void windowDidChangeBackingProperties() {}

  // GTK's side (opengl_view.cc).
  void onRealize();
  void onUnrealize();
  void onGdkEvent(const GdkEvent* event);

 protected:
  ~OpenGLView() override;

 private:
  Event eventFrom(const GdkEvent* event, EventType type) const;
  // opengl_view_keys.cc
  void onKeyEvent(const GdkEvent* event);
  Event keyEventFrom(const GdkEvent* event);

  GtkWidget* area_ = nullptr;
  GtkIMContext* input_method_ = nullptr;
  std::unique_ptr<gl::Context> context_;
  unsigned buttons_ = 0;  // GDK button masks held.
  int click_count_ = 0;
  unsigned last_press_time_ = 0;
  bool caps_lock_turned_on_ = false;  // By the Caps Lock press held now.
};

}  // namespace platform::desktop
