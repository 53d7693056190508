/*
 * Turns GTK's signals and GDK's events on one drawing area into the view's responder calls, and
 * converts points between the window, the view, the screen and device pixels. The constructor
 * makes the area and connects the signals; realizing it creates the GL context and gives the input
 * method its window, and unrealizing undoes both. Input passes through onGdkEvent, which builds an
 * Event and hands it to the matching virtual method, while drawing, resizing and scale changes go
 * straight to theirs. Without a display area_ stays null, so the conversions and focus calls test
 * it first.
 */
#include "platform/desktop/opengl_view.h"

#include <gtk/gtk.h>

#include "platform/desktop/scroll_monitor.h"

namespace platform::desktop {
namespace {

// A wheel's notch, and one step of a smooth scroll, in points.
constexpr double kPointsPerScrollStep = 40.0;

OpenGLView* Of(gpointer view) { return static_cast<OpenGLView*>(view); }

void Realized(GtkWidget*, gpointer view) { Of(view)->onRealize(); }
void Unrealized(GtkWidget*, gpointer view) { Of(view)->onUnrealize(); }

// FALSE leaves the event unconsumed, so GTK goes on with its own handling, such as the drag and
// drop signals.
gboolean AnyEvent(GtkWidget*, GdkEvent* event, gpointer view) {
  Of(view)->onGdkEvent(event);
  return FALSE;
}

// The rectangle is the whole allocation, not just the damaged part. TRUE ends the signal, so no
// later handler draws.
gboolean Draw(GtkWidget* widget, cairo_t*, gpointer view) {
  Of(view)->drawRect(
      Rect{{0, 0}, {double(gtk_widget_get_allocated_width(widget)), double(gtk_widget_get_allocated_height(widget))}});
  return TRUE;
}

void Allocated(GtkWidget*, GdkRectangle*, gpointer view) { Of(view)->reshape(); }

void ScaleChanged(GObject*, GParamSpec*, gpointer view) { Of(view)->windowDidChangeBackingProperties(); }

// Flags add up: Shift with Control gives both bits. Meta and Super both count as Command, because
// keyboards differ in which of them they send.
unsigned FlagsOf(guint state) {
  unsigned flags = 0;
  if (state & GDK_LOCK_MASK)
    flags |= kEventModifierFlagCapsLock;
  if (state & GDK_SHIFT_MASK)
    flags |= kEventModifierFlagShift;
  if (state & GDK_CONTROL_MASK)
    flags |= kEventModifierFlagControl;
  if (state & GDK_MOD1_MASK)
    flags |= kEventModifierFlagOption;
  if (state & (GDK_META_MASK | GDK_SUPER_MASK))
    flags |= kEventModifierFlagCommand;
  if (state & GDK_MOD2_MASK)
    flags |= kEventModifierFlagNumLock;
  return flags;
}

// GDK numbers the left button 1, the middle one 2 and the right one 3, so the middle button and
// any extra ones are "other".
EventType PressOrRelease(guint button, bool press) {
  switch (button) {
    case 1:
      return press ? EventType::LeftMouseDown : EventType::LeftMouseUp;
    case 3:
      return press ? EventType::RightMouseDown : EventType::RightMouseUp;
    default:
      return press ? EventType::OtherMouseDown : EventType::OtherMouseUp;
  }
}

// With several buttons held, left wins over right and right over middle: buttons 1 and 3 together
// give LeftMouseDragged.
EventType MoveOf(guint state) {
  if (state & GDK_BUTTON1_MASK)
    return EventType::LeftMouseDragged;
  if (state & GDK_BUTTON3_MASK)
    return EventType::RightMouseDragged;
  if (state & GDK_BUTTON2_MASK)
    return EventType::OtherMouseDragged;
  return EventType::MouseMoved;
}

}  // namespace

OpenGLView::OpenGLView(const Rect& frame) : View(frame) {
  // Without a widget no signal is connected, and both area_ and input_method_ stay null.
  if (!widget())
    return;
  area_ = NewOpenGLArea(this);
  // The visual has to be set before the area is realized, since its window is created with it and
  // the GL context must match it.
  if (GdkVisual* visual = gl::ChooseVisual(gtk_widget_get_screen(area_)))
    gtk_widget_set_visual(area_, visual);
  gtk_widget_set_can_focus(area_, TRUE);
  gtk_widget_add_events(area_, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK |
                                   GDK_ENTER_NOTIFY_MASK | GDK_LEAVE_NOTIFY_MASK | GDK_SCROLL_MASK |
                                   GDK_SMOOTH_SCROLL_MASK | GDK_FOCUS_CHANGE_MASK | GDK_KEY_PRESS_MASK |
                                   GDK_KEY_RELEASE_MASK);
  // OpenGL draws the window; GTK must not paint over it.
  gtk_widget_set_app_paintable(area_, TRUE);
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gtk_widget_set_double_buffered(area_, FALSE);
  G_GNUC_END_IGNORE_DEPRECATIONS
  g_signal_connect_after(area_, "realize", G_CALLBACK(Realized), this);
  // Realize is heard after GTK's own handler, when the window exists; unrealize before it, while
  // the window is still there.
  g_signal_connect(area_, "unrealize", G_CALLBACK(Unrealized), this);
  g_signal_connect(area_, "event", G_CALLBACK(AnyEvent), this);
  g_signal_connect(area_, "draw", G_CALLBACK(Draw), this);
  g_signal_connect_after(area_, "size-allocate", G_CALLBACK(Allocated), this);
  g_signal_connect(area_, "notify::scale-factor", G_CALLBACK(ScaleChanged), this);
  connectDragSignals();
  setContentWidget(area_);
  // The desktop's input method, as the user chose it.
  input_method_ = gtk_im_multicontext_new();
}

OpenGLView::~OpenGLView() {
  if (area_) {
    // The handlers carry this pointer as their data, and the area can outlive the view while
    // something else holds it. They go before the members they use.
    g_signal_handlers_disconnect_by_data(area_, this);
    ForgetOpenGLView(area_);
  }
  if (input_method_) {
    // With the signals disconnected onUnrealize no longer runs, so its two steps are done here.
    gtk_im_context_set_client_window(input_method_, nullptr);
    g_object_unref(input_method_);
  }
  context_.reset();
  keepButtonEvent(nullptr);
  // Also removes the idle callbacks that would otherwise run with a destroyed view.
  endIncomingDrag();
}

void OpenGLView::onRealize() {
  GdkWindow* window = gtk_widget_get_window(area_);
  // GDK may keep a child window without an X window behind it, and GLX can draw only to a real
  // one, so this comes before the context is made.
  gdk_window_ensure_native(window);
  WatchScrollGestures();
  context_ = gl::Context::ForWindow(window);
  gtk_im_context_set_client_window(input_method_, window);
}

void OpenGLView::onUnrealize() {
  // The context goes while the window it draws to still exists.
  context_.reset();
  gtk_im_context_set_client_window(input_method_, nullptr);
}

AtkObject* OpenGLView::accessible() const { return area_ ? gtk_widget_get_accessible(area_) : nullptr; }

void OpenGLView::postAccessibilityNotification(AccessibilityNotification notification, AtkObject* element) {
  if (area_)
    PostAccessibilityNotification(area_, notification, element);
}

// The fallback of 1 makes points equal pixels and keeps the divisions below from dividing by zero.
double OpenGLView::backingScaleFactor() const { return area_ ? gtk_widget_get_scale_factor(area_) : 1.0; }

// Flips y twice, since GTK counts from the top. In a toplevel 600 high, with the area 400 high at
// (100, 50), window point (150, 500) is 100 from the top, (50, 50) in the area, and so (50, 350)
// in the view. Fractions of a point are dropped on the way.
Point OpenGLView::convertPointFromWindow(const Point& point) const {
  GtkWidget* toplevel = area_ ? gtk_widget_get_toplevel(area_) : nullptr;
  if (!toplevel || !gtk_widget_is_toplevel(toplevel))
    return point;
  int x = 0, y = 0;
  gtk_widget_translate_coordinates(toplevel, area_, int(point.x),
                                   gtk_widget_get_allocated_height(toplevel) - int(point.y), &x, &y);
  return Point{double(x), frame().size.height - y};
}

// Only scales, with no flip of y: at scale 2, (10, 20) becomes (20, 40).
Point OpenGLView::convertPointToBacking(const Point& point) const {
  const double scale = backingScaleFactor();
  return Point{point.x * scale, point.y * scale};
}

Point OpenGLView::convertPointFromBacking(const Point& point) const {
  const double scale = backingScaleFactor();
  return Point{point.x / scale, point.y / scale};
}

Rect OpenGLView::convertRectToBacking(const Rect& rect) const {
  const double scale = backingScaleFactor();
  return Rect{{rect.origin.x * scale, rect.origin.y * scale}, {rect.size.width * scale, rect.size.height * scale}};
}

Rect OpenGLView::convertRectFromBacking(const Rect& rect) const {
  const double scale = backingScaleFactor();
  return Rect{{rect.origin.x / scale, rect.origin.y / scale}, {rect.size.width / scale, rect.size.height / scale}};
}

void OpenGLView::makeFirstResponder() {
  if (area_)
    gtk_widget_grab_focus(area_);
}

void OpenGLView::setCursor(void* cursor) {
  if (GdkWindow* window = area_ ? gtk_widget_get_window(area_) : nullptr)
    gdk_window_set_cursor(window, static_cast<GdkCursor*>(cursor));
}

void OpenGLView::resignFocus() {
  GtkWidget* toplevel = area_ ? gtk_widget_get_toplevel(area_) : nullptr;
  // Focus is cleared only when this area has it, so another widget of the window doesn't lose its
  // own.
  if (toplevel && GTK_IS_WINDOW(toplevel) && gtk_widget_has_focus(area_))
    gtk_window_set_focus(GTK_WINDOW(toplevel), nullptr);
}

Point OpenGLView::convertPointToScreen(const Point& point) const {
  GdkWindow* window = area_ ? gtk_widget_get_window(area_) : nullptr;
  if (!window)
    return point;
  // Gives the window's top-left corner on the screen. Since the point is top-left too, adding is
  // enough; before the area is realized the point comes back unchanged.
  int x = 0, y = 0;
  gdk_window_get_origin(window, &x, &y);
  return Point{x + point.x, y + point.y};
}

bool OpenGLView::isEventForView(const GdkEvent* event) const {
  return area_ && event->any.window == gtk_widget_get_window(area_);
}

Event OpenGLView::scrollEventFrom(const GdkEvent* gdk_event) const {
  Event scroll = eventFrom(gdk_event, EventType::ScrollWheel);
  double dx = 0, dy = 0;
  // A smooth scroll carries fractional deltas; the other directions count as one whole step each.
  if (gdk_event->scroll.direction == GDK_SCROLL_SMOOTH) {
    gdk_event_get_scroll_deltas(gdk_event, &dx, &dy);
  } else {
    dx = gdk_event->scroll.direction == GDK_SCROLL_RIGHT ? 1 : gdk_event->scroll.direction == GDK_SCROLL_LEFT ? -1 : 0;
    dy = gdk_event->scroll.direction == GDK_SCROLL_DOWN ? 1 : gdk_event->scroll.direction == GDK_SCROLL_UP ? -1 : 0;
  }
  scroll.phase = ScrollPhaseOf(gdk_event);
  // GDK counts down and right as positive, Cocoa up and left, hence the minus. One notch down has
  // dy 1 and gives -40; a smooth dy of 0.25 gives -10.
  scroll.scrollingDeltaX = -dx * kPointsPerScrollStep;
  scroll.scrollingDeltaY = -dy * kPointsPerScrollStep;
  return scroll;
}

Event OpenGLView::eventFrom(const GdkEvent* gdk_event, EventType type) const {
  Event event;
  event.type = type;
  event.window = window();
  event.clickCount = click_count_;
  double x = 0, y = 0;
  gdk_event_get_coords(gdk_event, &x, &y);
  // An event of another window (one a monitor sees) is placed from where it
  // is on the screen.
  double root_x = 0, root_y = 0;
  // For example, a root point (500, 300) with the area's corner at (420, 250) is (80, 50) in the
  // area.
  if (!isEventForView(gdk_event) && gdk_event_get_root_coords(gdk_event, &root_x, &root_y)) {
    const Point origin = convertPointToScreen(Point{0, 0});
    x = root_x - origin.x;
    y = root_y - origin.y;
  }
  GdkModifierType state = GdkModifierType(0);
  gdk_event_get_state(gdk_event, &state);
  event.modifierFlags = FlagsOf(state);
  // Cocoa's window point: from the toplevel's bottom-left corner.
  GtkWidget* toplevel = gtk_widget_get_toplevel(area_);
  // These values stand when the area isn't inside a real toplevel. Otherwise they are measured
  // from the toplevel's top, and y is flipped below: 30 from the top of a height of 600 gives 570.
  int tx = int(x), ty = int(y);
  if (gtk_widget_is_toplevel(toplevel))
    gtk_widget_translate_coordinates(area_, toplevel, int(x), int(y), &tx, &ty);
  event.locationInWindow = Point{double(tx), double(gtk_widget_get_allocated_height(toplevel) - ty)};
  return event;
}

void OpenGLView::onGdkEvent(const GdkEvent* event) {
  switch (event->type) {
    case GDK_BUTTON_PRESS: {
      const guint time = event->button.time;
      guint interval = 400;
      g_object_get(gtk_widget_get_settings(area_), "gtk-double-click-time", &interval, nullptr);
      // The times are unsigned milliseconds, so the difference stays right when the clock wraps.
      // With an interval of 400, presses at 1000, 1300 and 1900 count 1, 2 and 1.
      click_count_ = click_count_ > 0 && time - last_press_time_ <= interval ? click_count_ + 1 : 1;
      last_press_time_ = time;
      // Kept before the handlers run, because beginDragging starts from this event and may be
      // called from inside them.
      keepButtonEvent(event);
      gtk_widget_grab_focus(area_);
      const Event press = eventFrom(event, PressOrRelease(event->button.button, true));
      if (event->button.button == 1)
        mouseDown(press);
      else if (event->button.button == 3)
        rightMouseDown(press);
      else
        otherMouseDown(press);
      break;
    }
    case GDK_BUTTON_RELEASE: {
      // A release carries the click count of the latest press, as click_count_ changes only on a
      // press.
      const Event release = eventFrom(event, PressOrRelease(event->button.button, false));
      if (event->button.button == 1)
        mouseUp(release);
      else if (event->button.button == 3)
        rightMouseUp(release);
      else
        otherMouseUp(release);
      break;
    }
    case GDK_MOTION_NOTIFY: {
      // A drag begun during the movement then starts from the newest event. Only the left button
      // matters, as beginDragging names button 1.
      if (event->motion.state & GDK_BUTTON1_MASK)
        keepButtonEvent(event);
      const Event move = eventFrom(event, MoveOf(event->motion.state));
      switch (move.type) {
        case EventType::LeftMouseDragged:
          mouseDragged(move);
          break;
        case EventType::RightMouseDragged:
          rightMouseDragged(move);
          break;
        case EventType::OtherMouseDragged:
          otherMouseDragged(move);
          break;
        default:
          mouseMoved(move);
      }
      break;
    }
    case GDK_ENTER_NOTIFY:
      mouseEntered(eventFrom(event, EventType::MouseEntered));
      break;
    case GDK_LEAVE_NOTIFY:
      mouseExited(eventFrom(event, EventType::MouseExited));
      break;
    case GDK_SCROLL:
      scrollWheel(scrollEventFrom(event));
      break;
    case GDK_KEY_PRESS:
    case GDK_KEY_RELEASE:
      onKeyEvent(event);
      break;
    case GDK_FOCUS_CHANGE:
      if (event->focus_change.in) {
        // The input method gains or loses focus before the view hears of it, so the responder
        // method finds it up to date.
        gtk_im_context_focus_in(input_method_);
        becomeFirstResponder();
      } else {
        gtk_im_context_focus_out(input_method_);
        resignFirstResponder();
      }
      break;
    // GDK's separate double and triple press events end here; the ordinary presses sent with them
    // have already been counted.
    default:
      break;
  }
}

}  // namespace platform::desktop
