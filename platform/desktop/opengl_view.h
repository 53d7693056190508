// A view drawn with OpenGL (Cocoa's NSOpenGLView) that hears the mouse,
// the wheel and focus as Cocoa's responder methods. With a display it is a
// native X window of its own inside the view's container, with a GLX
// context of the legacy profile; without one it has no context and hears
// nothing.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/desktop/event.h"
#include "platform/desktop/opengl_view_accessible.h"
#include "platform/desktop/view.h"
#include "platform/gl/gl_context.h"

typedef union _GdkEvent GdkEvent;
typedef struct _GdkDragContext GdkDragContext;
typedef struct _GtkSelectionData GtkSelectionData;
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

  // Drag and drop (Cocoa's dragging source and destination) as GTK's, in
  // Cocoa's operation bits (copy 1, link 2, generic 4, private 8, move 16);
  // opengl_view_drag.cc. A drag's data goes by GTK target names.
  struct DraggingInfo {
    Point location;  // A window point, as events give.
    unsigned sourceOperationMask = 0;
    unsigned modifierFlags = 0;  // The keyboard's, as events give.
    std::map<std::string, std::string> pasteboard;
  };
  // Starts a system drag from the button held on the view at `point`
  // (top-left view points), offering `targets`; with "XdndDirectSave0" among them the receiver is offered a
  // file of the name `promised_file`. False when no drag began.
  bool beginDragging(const Point& point, const std::vector<std::string>& targets, unsigned allowed_ops,
                     const std::string& promised_file);
  // The drag begun here: a receiver asks for `target`'s data.
  virtual std::string provideDataForType(const std::string&) { return std::string(); }
  // The receiver wants the promised file in `folder`: the path written, or
  // empty when none was.
  virtual std::string namesOfPromisedFilesDroppedAtDestination(const std::string&) { return std::string(); }
  // It ended at `screen_point` (the display's top-left points) with
  // `operation` (0 when nothing took it).
  virtual void draggedImageEndedAt(const Point&, unsigned) {}
  // Drags from anywhere over the view, offering any of `targets`.
  void registerForDraggedTypes(const std::vector<std::string>& targets);
  virtual unsigned draggingEntered(const DraggingInfo&) { return 0; }
  virtual unsigned draggingUpdated(const DraggingInfo&) { return 0; }
  virtual void draggingExited() {}
  virtual bool performDragOperation(const DraggingInfo&) { return false; }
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
  void onDragDataGet(GdkDragContext* context, GtkSelectionData* selection);
  void onDragEnd(GdkDragContext* context);
  void onDragFailed() { drag_failed_ = true; }
  bool onDragMotion(GdkDragContext* context, int x, int y, unsigned time);
  void onDragLeave();
  bool onDragDrop(GdkDragContext* context, int x, int y, unsigned time);
  void onDragDataReceived(GdkDragContext* context, GtkSelectionData* selection, unsigned time);
  void onDeferredLeave();
  void onRequestNext();

 protected:
  ~OpenGLView() override;

 private:
  Event eventFrom(const GdkEvent* event, EventType type) const;
  // opengl_view_keys.cc
  void onKeyEvent(const GdkEvent* event);
  Event keyEventFrom(const GdkEvent* event);
  DraggingInfo draggingInfo(GdkDragContext* context, int x, int y) const;
  void endIncomingDrag();
  void connectDragSignals();
  void keepButtonEvent(const GdkEvent* event);

  GtkWidget* area_ = nullptr;
  GtkIMContext* input_method_ = nullptr;
  std::unique_ptr<gl::Context> context_;
  unsigned buttons_ = 0;  // GDK button masks held.
  int click_count_ = 0;
  unsigned last_press_time_ = 0;
  bool caps_lock_turned_on_ = false;  // By the Caps Lock press held now.
  GdkEvent* last_button_event_ = nullptr;  // Owned: the event a drag starts from.
  // An incoming drag: asked for its data on entering, heard once all came.
  GdkDragContext* incoming_ = nullptr;
  std::map<std::string, std::string> incoming_data_;
  // The targets still to ask for, the first one asked already: GTK takes
  // one request of a drag's data at a time.
  std::vector<std::string> incoming_pending_;
  bool incoming_entered_ = false;
  bool drop_waiting_ = false;
  int incoming_x_ = 0, incoming_y_ = 0;
  unsigned deferred_leave_ = 0;
  unsigned next_request_ = 0;  // The idle that asks for the next target.
  unsigned incoming_time_ = 0;
  bool drag_failed_ = false;
};

}  // namespace platform::desktop
