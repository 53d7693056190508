// The host's input for a windowless browser, as the GDK events a window on
// the screen would have given its web view, and the web view's cursor back
// to the render handler.
#include <gtk/gtk.h>

#include <cmath>
#include <iterator>

#include "include/cef_client.h"
#include "platform/framework/engine/offscreen_view.h"

namespace cef_engine {
namespace {

// One step of a GDK smooth scroll is this many of the framework's pixels.
constexpr double kPixelsPerScrollStep = 40.0;

// The cursors WebKit asks the desktop for, by their CSS names.
constexpr struct {
  const char* name;
  cef_cursor_type_t type;
} kCursors[] = {
    {"default", CT_POINTER},
    {"crosshair", CT_CROSS},
    {"pointer", CT_HAND},
    {"text", CT_IBEAM},
    {"wait", CT_WAIT},
    {"help", CT_HELP},
    {"e-resize", CT_EASTRESIZE},
    {"n-resize", CT_NORTHRESIZE},
    {"ne-resize", CT_NORTHEASTRESIZE},
    {"nw-resize", CT_NORTHWESTRESIZE},
    {"s-resize", CT_SOUTHRESIZE},
    {"se-resize", CT_SOUTHEASTRESIZE},
    {"sw-resize", CT_SOUTHWESTRESIZE},
    {"w-resize", CT_WESTRESIZE},
    {"ns-resize", CT_NORTHSOUTHRESIZE},
    {"ew-resize", CT_EASTWESTRESIZE},
    {"nesw-resize", CT_NORTHEASTSOUTHWESTRESIZE},
    {"nwse-resize", CT_NORTHWESTSOUTHEASTRESIZE},
    {"col-resize", CT_COLUMNRESIZE},
    {"row-resize", CT_ROWRESIZE},
    {"all-scroll", CT_MIDDLEPANNING},
    {"move", CT_MOVE},
    {"vertical-text", CT_VERTICALTEXT},
    {"cell", CT_CELL},
    {"context-menu", CT_CONTEXTMENU},
    {"alias", CT_ALIAS},
    {"progress", CT_PROGRESS},
    {"no-drop", CT_NODROP},
    {"copy", CT_COPY},
    {"none", CT_NONE},
    {"not-allowed", CT_NOTALLOWED},
    {"zoom-in", CT_ZOOMIN},
    {"zoom-out", CT_ZOOMOUT},
    {"grab", CT_GRAB},
    {"grabbing", CT_GRABBING},
};

guint ModifiersOf(uint32_t flags) {
  guint state = 0;
  const struct {
    uint32_t flag;
    guint mask;
  } table[] = {
      {EVENTFLAG_SHIFT_DOWN, GDK_SHIFT_MASK},
      {EVENTFLAG_CAPS_LOCK_ON, GDK_LOCK_MASK},
      {EVENTFLAG_CONTROL_DOWN, GDK_CONTROL_MASK},
      {EVENTFLAG_ALT_DOWN, GDK_MOD1_MASK},
      {EVENTFLAG_COMMAND_DOWN, GDK_META_MASK},
      {EVENTFLAG_LEFT_MOUSE_BUTTON, GDK_BUTTON1_MASK},
      {EVENTFLAG_MIDDLE_MOUSE_BUTTON, GDK_BUTTON2_MASK},
      {EVENTFLAG_RIGHT_MOUSE_BUTTON, GDK_BUTTON3_MASK},
  };
  for (const auto& entry : table) {
    if (flags & entry.flag)
      state |= entry.mask;
  }
  return state;
}

guint ButtonOf(MouseButtonType type) {
  switch (type) {
    case MBT_MIDDLE:
      return 2;
    case MBT_RIGHT:
      return 3;
    default:
      return 1;
  }
}

guint ButtonMaskOf(guint button) { return GDK_BUTTON1_MASK << (button - 1); }

CefMouseEvent At(int x, int y) {
  CefMouseEvent event;
  event.x = x;
  event.y = y;
  return event;
}

// WebKit counts clicks from the events' times, so they must be real ones.
guint32 EventTime() { return static_cast<guint32>(g_get_monotonic_time() / 1000); }

GdkEvent* NewEvent(GdkEventType type, GdkWindow* window) {
  GdkEvent* event = gdk_event_new(type);
  event->any.window = GDK_WINDOW(g_object_ref(window));
  event->any.send_event = TRUE;
  GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(window));
  if (GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr)
    gdk_event_set_device(event, pointer);
  return event;
}

// WebKit also reads where an event fell on the screen (wheels are lost
// without it).
void Place(GdkWindow* window, const CefMouseEvent& at, gdouble* x, gdouble* y, gdouble* x_root, gdouble* y_root) {
  int root_x = 0, root_y = 0;
  gdk_window_get_root_coords(window, at.x, at.y, &root_x, &root_y);
  *x = at.x;
  *y = at.y;
  *x_root = root_x;
  *y_root = root_y;
}

void Deliver(GtkWidget* widget, GdkEvent* event) {
  gtk_widget_event(widget, event);
  gdk_event_free(event);
}

void CursorChanged(GObject*, GParamSpec*, gpointer view) { static_cast<OffscreenView*>(view)->OnCursorChanged(); }

void Realized(GtkWidget*, gpointer view) { static_cast<OffscreenView*>(view)->WatchCursor(); }

}  // namespace

guint OffscreenView::StateOf(const CefMouseEvent& event) const {
  return (ModifiersOf(event.modifiers) | buttons_down_) & ~buttons_released_;
}

GdkWindow* OffscreenView::InputWindow() const { return browser_ ? gtk_widget_get_window(web_view_) : nullptr; }

void OffscreenView::ConnectInput() {
  realize_handler_ = g_signal_connect_after(web_view_, "realize", G_CALLBACK(Realized), this);
  if (gtk_widget_get_realized(web_view_))
    WatchCursor();
}

void OffscreenView::DisconnectInput() {
  g_signal_handler_disconnect(web_view_, realize_handler_);
  ForgetCursorWindow();
}

void OffscreenView::ForgetCursorWindow() {
  if (!cursor_window_)
    return;
  g_signal_handler_disconnect(cursor_window_, cursor_handler_);
  g_object_unref(cursor_window_);
  cursor_window_ = nullptr;
}

void OffscreenView::WatchCursor() {
  GdkWindow* window = gtk_widget_get_window(web_view_);
  if (!window || window == cursor_window_)
    return;
  ForgetCursorWindow();
  cursor_window_ = GDK_WINDOW(g_object_ref(window));
  cursor_handler_ = g_signal_connect(window, "notify::cursor", G_CALLBACK(CursorChanged), this);
}

void OffscreenView::SendMouseClick(const CefMouseEvent& event, MouseButtonType type, bool mouse_up, int) {
  GdkWindow* window = InputWindow();
  if (!window)
    return;
  // The open list of a select takes the clicks on it; one elsewhere closes
  // it and reaches the page.
  if (popup_ && !popup_->closed()) {
    if (popup_->Contains(event.x, event.y)) {
      if (mouse_up)
        popup_->ChooseAt(event.x, event.y);
      return;
    }
    if (!mouse_up)
      popup_->Dismiss();
  }
  const guint button = ButtonOf(type);
  GdkEvent* click = NewEvent(mouse_up ? GDK_BUTTON_RELEASE : GDK_BUTTON_PRESS, window);
  click->button.time = EventTime();
  Place(window, event, &click->button.x, &click->button.y, &click->button.x_root, &click->button.y_root);
  click->button.button = button;
  if (!mouse_up)
    buttons_released_ &= ~ButtonMaskOf(button);
  click->button.state = StateOf(event);
  if (mouse_up)
    buttons_down_ &= ~ButtonMaskOf(button);
  else
    buttons_down_ |= ButtonMaskOf(button);
  Deliver(web_view_, click);
}

void OffscreenView::SendMouseMove(const CefMouseEvent& event, bool mouse_leave) {
  GdkWindow* window = InputWindow();
  if (!window)
    return;
  if (mouse_leave || !pointer_inside_) {
    GdkEvent* crossing = NewEvent(mouse_leave ? GDK_LEAVE_NOTIFY : GDK_ENTER_NOTIFY, window);
    crossing->crossing.time = EventTime();
    // WebKit takes a leave inside the view for a move there: the pointer
    // that left is put just outside, whatever place the host last gave.
    CefMouseEvent place = event;
    if (mouse_leave)
      place.x = place.y = -1;
    Place(window, place, &crossing->crossing.x, &crossing->crossing.y, &crossing->crossing.x_root,
          &crossing->crossing.y_root);
    crossing->crossing.mode = GDK_CROSSING_NORMAL;
    crossing->crossing.detail = GDK_NOTIFY_ANCESTOR;
    crossing->crossing.state = StateOf(event);
    pointer_inside_ = !mouse_leave;
    Deliver(web_view_, crossing);
    if (mouse_leave)
      return;
  }
  GdkEvent* motion = NewEvent(GDK_MOTION_NOTIFY, window);
  motion->motion.time = EventTime();
  Place(window, event, &motion->motion.x, &motion->motion.y, &motion->motion.x_root, &motion->motion.y_root);
  motion->motion.state = StateOf(event);
  Deliver(web_view_, motion);
}

void OffscreenView::SendMouseWheel(const CefMouseEvent& event, int delta_x, int delta_y) {
  GdkWindow* window = InputWindow();
  if (!window || (delta_x == 0 && delta_y == 0))
    return;
  GdkEvent* scroll = NewEvent(GDK_SCROLL, window);
  scroll->scroll.time = EventTime();
  Place(window, event, &scroll->scroll.x, &scroll->scroll.y, &scroll->scroll.x_root, &scroll->scroll.y_root);
  scroll->scroll.state = StateOf(event);
  scroll->scroll.direction = GDK_SCROLL_SMOOTH;
  // The framework's positive deltas scroll towards the top and the left.
  scroll->scroll.delta_x = -delta_x / kPixelsPerScrollStep;
  scroll->scroll.delta_y = -delta_y / kPixelsPerScrollStep;
  Deliver(web_view_, scroll);
}

void OffscreenView::SendFocus(bool set_focus) {
  GdkWindow* window = InputWindow();
  if (!window)
    return;
  if (set_focus)
    gtk_widget_grab_focus(web_view_);
  GdkEvent* focus = NewEvent(GDK_FOCUS_CHANGE, window);
  focus->focus_change.in = set_focus;
  gtk_widget_send_focus_change(web_view_, focus);
  gdk_event_free(focus);
}

void OffscreenView::SendCaptureLost() {
  GdkWindow* window = InputWindow();
  if (!window)
    return;
  // The page lets go of every button the host held, off the view so that
  // nothing there is clicked, and hears them as up until pressed again,
  // whatever the host's flags still say.
  for (guint button = 1; button <= 3; ++button) {
    if (!(buttons_down_ & ButtonMaskOf(button)))
      continue;
    GdkEvent* release = NewEvent(GDK_BUTTON_RELEASE, window);
    release->button.time = EventTime();
    Place(window, At(-1, -1), &release->button.x, &release->button.y, &release->button.x_root, &release->button.y_root);
    release->button.button = button;
    release->button.state = buttons_down_;
    buttons_down_ &= ~ButtonMaskOf(button);
    buttons_released_ |= ButtonMaskOf(button);
    Deliver(web_view_, release);
  }
}

void OffscreenView::OnCursorChanged() {
  CefRefPtr<CefRenderHandler> handler = RenderHandler();
  if (!handler || !cursor_window_ || browser_->GetHost()->IsMouseCursorChangeDisabled())
    return;
  GdkCursor* cursor = gdk_window_get_cursor(cursor_window_);
  cef_cursor_type_t type = cursor ? CT_CUSTOM : CT_POINTER;
  // GDK hands out one cursor object per name and display, so the page's
  // cursor is found by asking for each name.
  GdkDisplay* display = gdk_window_get_display(cursor_window_);
  for (auto it = std::begin(kCursors); cursor && it != std::end(kCursors) && type == CT_CUSTOM; ++it) {
    GdkCursor* named = gdk_cursor_new_from_name(display, it->name);
    if (named == cursor)
      type = it->type;
    if (named)
      g_object_unref(named);
  }
  handler->OnCursorChange(browser_, cursor, type, CefCursorInfo());
}

}  // namespace cef_engine
