// A view drawn with OpenGL (Cocoa's NSOpenGLView) that hears the mouse,
// the wheel and focus as Cocoa's responder methods. With a display it is a
// native X window of its own inside the view's container, with a GLX
// context of the legacy profile; without one it has no context and hears
// nothing.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/desktop/event.h"
#include "platform/desktop/opengl_view_accessible.h"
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
  // The input method (Cocoa's text-input client): the text it has composed
  // so far with the cursor `cursor` characters into it (empty: composing
  // ended without text), and the text it has committed.
  virtual void setMarkedText(const std::string&, int) {}
  virtual void insertText(const std::string&) {}
  // Where the text being composed is, in top-left view points, so that the
  // input method shows its choices beside it.
  void setTextInputRect(const Rect& rect);
  // The view's size on the display has changed (Cocoa's reshape).
  virtual void reshape() {}
  // The view needs its picture again; its context exists.
  virtual void drawRect(const Rect&) {}
  // The screen's scale for the view has changed.
  virtual void windowDidChangeBackingProperties() {}

  // What the view tells assistive technology (opengl_view_accessible.h).
  // While it is ignored its drawing area answers for itself. The children
  // belong to the view.
  virtual bool accessibilityIsIgnored() const { return true; }
  virtual std::string accessibilityDescription() const { return std::string(); }
  virtual std::string accessibilityValue() const { return std::string(); }
  virtual std::vector<AtkObject*> accessibilityChildren() const { return {}; }
  // The view's own accessible object; null without a display.
  AtkObject* accessible() const;
  void postAccessibilityNotification(AccessibilityNotification notification, AtkObject* element = nullptr);

  // GTK's side (opengl_view.cc).
  void onRealize();
  void onUnrealize();
  void onGdkEvent(const GdkEvent* event);
  void onPreeditChanged();

 protected:
  ~OpenGLView() override;

 private:
  Event eventFrom(const GdkEvent* event, EventType type) const;

  GtkWidget* area_ = nullptr;
  GtkIMContext* input_method_ = nullptr;
  std::unique_ptr<gl::Context> context_;
  unsigned buttons_ = 0;  // GDK button masks held.
  int click_count_ = 0;
  unsigned last_press_time_ = 0;
};

}  // namespace platform::desktop
