#include "platform/desktop/window.h"

#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/desktop/application.h"
#include "platform/desktop/display.h"
#include "platform/desktop/gdk_geometry.h"
#include "platform/desktop/menu_bar.h"
#include "platform/desktop/screen.h"

namespace platform::desktop {
namespace {

// Learned from the first titled window the window manager shows normally
// (not maximized, where it drops the borders).
Decorations& LearnedTitledDecorations() {
  static Decorations decorations{0, 0, kTitleBarHeight, 0};
  return decorations;
}

Decorations DecorationsOf(unsigned style_mask) {
  return style_mask & kWindowStyleMaskTitled ? LearnedTitledDecorations() : Decorations();
}

Menu* MainMenu() {
  Application* application = Application::currentApplication();
  return application ? application->mainMenu() : nullptr;
}

bool SameDecorations(const Decorations& a, const Decorations& b) {
  return a.left == b.left && a.right == b.right && a.top == b.top && a.bottom == b.bottom;
}

// What the window manager says it puts around the window (left, right, top,
// bottom), as one reading; none while it has said nothing.
std::optional<Decorations> FrameExtentsOf(GdkWindow* gdk_window) {
  GdkAtom type;
  gint format = 0, length = 0;
  guchar* data = nullptr;
  std::optional<Decorations> extents;
  constexpr int kFourCardinals = 4 * 4;  // GDK counts what it reads in bytes.
  if (gdk_property_get(gdk_window, gdk_atom_intern_static_string("_NET_FRAME_EXTENTS"),
                       gdk_atom_intern_static_string("CARDINAL"), 0, kFourCardinals, FALSE, &type, &format, &length,
                       &data) &&
      format == 32 && length == int(4 * sizeof(long))) {
    // Xlib hands 32-bit items over as longs.
    const long* sides = reinterpret_cast<const long*>(data);
    extents = Decorations{double(sides[0]), double(sides[1]), double(sides[2]), double(sides[3])};
  }
  g_free(data);
  return extents;
}

double MenuBarHeightOf(unsigned style_mask) {
  return style_mask == kWindowStyleMaskBorderless ? 0 : MenuBarHeight(MainMenu());
}

// GTK sizes are whole pixels, at least one.
int Pixels(double length) { return std::max(1, static_cast<int>(std::lround(length))); }

}  // namespace

// GTK's signals, each turned into one call of the window.
struct WindowEvents {
  static Window* Of(gpointer data) { return static_cast<Window*>(data); }
  static gboolean Delete(GtkWidget*, GdkEvent*, gpointer window) {
    Of(window)->performClose();
    return TRUE;  // The window itself decides when the GtkWindow goes.
  }
  static gboolean Map(GtkWidget*, GdkEvent*, gpointer window) {
    Of(window)->windowManagerDidMap();
    return FALSE;
  }
  static gboolean Unmap(GtkWidget*, GdkEvent*, gpointer window) {
    Of(window)->mapped_ = false;
    return FALSE;
  }
  static gboolean Configure(GtkWidget*, GdkEventConfigure* event, gpointer window) {
    Of(window)->windowManagerDidConfigure(event->x, event->y, event->width, event->height);
    return FALSE;
  }
  static gboolean State(GtkWidget*, GdkEventWindowState* event, gpointer window) {
    Of(window)->windowManagerDidChangeState(event->changed_mask, event->new_window_state);
    return FALSE;
  }
  static gboolean GainFocus(GtkWidget*, GdkEvent*, gpointer window) {
    Of(window)->windowManagerDidFocus(true);
    return FALSE;
  }
  static gboolean LoseFocus(GtkWidget*, GdkEvent*, gpointer window) {
    Of(window)->windowManagerDidFocus(false);
    return FALSE;
  }
};

std::vector<Window*>& Window::liveWindows() {
  static auto* windows = new std::vector<Window*>();
  return *windows;
}

Window*& Window::keyWindowSlot() {
  static Window* key_window = nullptr;
  return key_window;
}

Window::Window(const Rect& content_rect, unsigned style_mask)
    : style_mask_(style_mask),
      frame_(frameRectForContentRect(content_rect, style_mask)),
      content_view_(new View(Rect{{0, 0}, content_rect.size})) {
  content_view_->setWindow(this);
  liveWindows().push_back(this);
  if (HasDisplay())
    buildGtkWindow();
}

Window::~Window() {
  if (keyWindowSlot() == this)
    keyWindowSlot() = nullptr;
  std::vector<Window*>& windows = liveWindows();
  windows.erase(std::remove(windows.begin(), windows.end(), this), windows.end());
  first_responder_ = nullptr;
  content_view_->tearDown();
  destroyGtkWindow();
  content_view_->setWindow(nullptr);
}

void Window::buildGtkWindow() {
  gtk_window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_decorated(gtk_window_, (style_mask_ & kWindowStyleMaskTitled) != 0);
  box_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_container_add(GTK_CONTAINER(gtk_window_), box_);
  gtk_widget_show(box_);
  buildMenuBar();
  gtk_box_pack_end(GTK_BOX(box_), content_view_->widget(), TRUE, TRUE, 0);
  g_signal_connect(gtk_window_, "delete-event", G_CALLBACK(WindowEvents::Delete), this);
  g_signal_connect(gtk_window_, "map-event", G_CALLBACK(WindowEvents::Map), this);
  g_signal_connect(gtk_window_, "unmap-event", G_CALLBACK(WindowEvents::Unmap), this);
  g_signal_connect(gtk_window_, "configure-event", G_CALLBACK(WindowEvents::Configure), this);
  g_signal_connect(gtk_window_, "window-state-event", G_CALLBACK(WindowEvents::State), this);
  g_signal_connect(gtk_window_, "focus-in-event", G_CALLBACK(WindowEvents::GainFocus), this);
  g_signal_connect(gtk_window_, "focus-out-event", G_CALLBACK(WindowEvents::LoseFocus), this);
  setBackgroundColor(background_color_);
  // Realized at once, so that the window has its number from the start.
  gtk_widget_realize(GTK_WIDGET(gtk_window_));
  requestFrame(frame_);
}

void Window::destroyGtkWindow() {
  if (!gtk_window_)
    return;
  g_signal_handlers_disconnect_by_data(gtk_window_, this);
  // The views are the views' to let go, not GTK's to destroy with the window.
  gtk_container_remove(GTK_CONTAINER(box_), content_view_->widget());
  gtk_widget_destroy(GTK_WIDGET(gtk_window_));
  gtk_window_ = nullptr;
  box_ = nullptr;
  menu_bar_ = nullptr;
  if (background_css_)
    g_object_unref(background_css_);
  background_css_ = nullptr;
}

bool Window::showsMenuBar() const { return style_mask_ != kWindowStyleMaskBorderless && MainMenu(); }

void Window::buildMenuBar() {
  if (!showsMenuBar())
    return;
  GtkAccelGroup* accelerators = gtk_accel_group_new();
  gtk_window_add_accel_group(gtk_window_, accelerators);
  menu_bar_ = NewMenuBar(MainMenu(), accelerators);
  g_object_unref(accelerators);
  gtk_box_pack_start(GTK_BOX(box_), menu_bar_, FALSE, FALSE, 0);
  gtk_widget_show_all(menu_bar_);
}

void Window::mainMenuDidChange() {
  if (gtk_window_) {
    if (menu_bar_)
      gtk_widget_destroy(menu_bar_);
    menu_bar_ = nullptr;
    for (GSList* group = gtk_accel_groups_from_object(G_OBJECT(gtk_window_)); group;
         group = gtk_accel_groups_from_object(G_OBJECT(gtk_window_)))
      gtk_window_remove_accel_group(gtk_window_, GTK_ACCEL_GROUP(group->data));
    buildMenuBar();
  }
  content_view_->setFrameSize(contentRectForFrameRect(frame_).size);
}

Decorations Window::titledDecorations() { return LearnedTitledDecorations(); }

Rect Window::frameRectForContentRect(const Rect& content_rect, unsigned style_mask) {
  const Decorations decorations = DecorationsOf(style_mask);
  Rect frame = content_rect;
  frame.origin.x -= decorations.left;
  frame.origin.y -= decorations.bottom;
  frame.size.width += decorations.left + decorations.right;
  frame.size.height += decorations.top + decorations.bottom + MenuBarHeightOf(style_mask);
  return frame;
}

Rect Window::contentRectForFrameRect(const Rect& frame, unsigned style_mask) {
  const Decorations decorations = DecorationsOf(style_mask);
  Rect content = frame;
  content.origin.x += decorations.left;
  content.origin.y += decorations.bottom;
  content.size.width -= decorations.left + decorations.right;
  content.size.height -= decorations.top + decorations.bottom + MenuBarHeightOf(style_mask);
  return content;
}

Rect Window::frameRectForContentRect(const Rect& content_rect) const {
  return frameRectForContentRect(content_rect, style_mask_);
}

Rect Window::contentRectForFrameRect(const Rect& frame) const { return contentRectForFrameRect(frame, style_mask_); }

void Window::setStyleMask(unsigned style_mask) {
  style_mask_ = style_mask;
  if (gtk_window_)
    gtk_window_set_decorated(gtk_window_, (style_mask_ & kWindowStyleMaskTitled) != 0);
  content_view_->setFrameSize(contentRectForFrameRect(frame_).size);
}

void Window::setFrame(const Rect& frame, bool display) {
  (void)display;
  frame_ = frame;
  if (answered_content_size_) {
    content_view_->setFrameSize(*answered_content_size_);
    return;
  }
  zoomed_ = false;
  content_view_->setFrameSize(contentRectForFrameRect(frame_).size);
  requestFrame(frame_);
}

void Window::requestFrame(const Rect& frame) {
  requested_frame_ = frame;
  // A minimized window is given its frame when it is shown again: asked for
  // meanwhile, the frame would reach the window manager after the show.
  if (!gtk_window_ || miniaturized_)
    return;
  // A frame of its own ends a zoom, also one the window manager has not
  // carried out yet.
  gtk_window_unmaximize(gtk_window_);
  // A window above the normal ones that asks for a whole screen is to cover
  // the panels too, which window managers grant only to a full-screen window.
  // It stays full screen until it is given another frame.
  if (coversAScreenFromAbove(frame)) {
    gtk_window_fullscreen(gtk_window_);
    return;
  }
  gtk_window_unfullscreen(gtk_window_);
  // GTK places a window by the top-left corner of its decorations and sizes
  // it by what lies inside them.
  const GdkRectangle placed = GdkRectFromRect(frame);
  const Decorations decorations = DecorationsOf(style_mask_);
  const int width = Pixels(frame.size.width - decorations.left - decorations.right);
  const int height = Pixels(frame.size.height - decorations.top - decorations.bottom);
  gtk_window_move(gtk_window_, placed.x, placed.y);
  gtk_window_resize(gtk_window_, width, height);
  // At once, not at GTK's next layout: a minimize asked for right after must
  // not overtake the new frame.
  if (GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(gtk_window_)))
    gdk_window_move_resize(gdk_window, placed.x, placed.y, width, height);
}

bool Window::coversAScreenFromAbove(const Rect& frame) const {
  if (level_ <= 0)
    return false;
  for (const Screen* screen : Screen::screens()) {
    if (screen->frame() == frame)
      return true;
  }
  return false;
}

void Window::windowManagerDidMap() {
  mapped_ = true;
  // Shown again, a window comes back where it last was unless asked again,
  // and what the window manager reported meanwhile may be older than the
  // last frame asked for: that one counts. A titled window's decorations
  // are known only now.
  if (zoomed_) {
    gtk_window_maximize(gtk_window_);
    return;
  }
  if (requested_frame_ != frame_) {
    CefRefPtr<Window> self(this);
    setFrame(requested_frame_, true);
    return;
  }
  requestFrame(frame_);
}

void Window::windowManagerDidConfigure(int x, int y, int width, int height) {
  GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(gtk_window_));
  // A minimized window keeps the frame it was last given until it is shown
  // again; what comes meanwhile is older than that.
  if (!mapped_ || !gdk_window || miniaturized_)
    return;
  const GdkWindowState state = gdk_window_get_state(gdk_window);
  const std::optional<Decorations> drawn = FrameExtentsOf(gdk_window);
  if (style_mask_ & kWindowStyleMaskTitled) {
    // Until the window manager has said what it puts around a titled
    // window, its frame is not known.
    if (!drawn)
      return;
    if (!(state & (GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN)) &&
        !SameDecorations(*drawn, LearnedTitledDecorations())) {
      // Asked for with decorations of another size: the content keeps its
      // place and size, and the frame grows or shrinks around it.
      const Rect content = contentRectForFrameRect(frame_);
      LearnedTitledDecorations() = *drawn;
      requestFrame(frameRectForContentRect(content));
      frame_ = requested_frame_;
      return;
    }
  }
  const Decorations around = drawn.value_or(Decorations());
  const Rect answered =
      RectFromGdk(GdkRectangle{x - int(around.left), y - int(around.top), width + int(around.left + around.right),
                               height + int(around.top + around.bottom)});
  const Size content{double(width), height - (menu_bar_ ? MenuBarHeightOf(style_mask_) : 0)};
  if (answered == frame_ && content == content_view_->frame().size)
    return;
  answered_content_size_ = content;
  CefRefPtr<Window> self(this);
  setFrame(answered, true);
  answered_content_size_.reset();
}

void Window::windowManagerDidChangeState(unsigned changed, unsigned state) {
  CefRefPtr<Window> self(this);
  // A hidden window loses its states on the display, not in the window.
  if ((changed & GDK_WINDOW_STATE_MAXIMIZED) && !(state & GDK_WINDOW_STATE_WITHDRAWN))
    zoomed_ = state & GDK_WINDOW_STATE_MAXIMIZED;
  if (!(changed & GDK_WINDOW_STATE_ICONIFIED))
    return;
  const bool iconified = state & GDK_WINDOW_STATE_ICONIFIED;
  miniaturized_ = iconified;
  if (iconified == reported_miniaturized_)
    return;
  reported_miniaturized_ = iconified;
  if (iconified)
    resignKey();
  if (delegate_ && iconified)
    delegate_->windowDidMiniaturize(this);
  else if (delegate_)
    delegate_->windowDidDeminiaturize(this);
}

void Window::windowManagerDidFocus(bool in) {
  CefRefPtr<Window> self(this);
  if (!in) {
    resignKey();
    return;
  }
  // A late focus for a window that was ordered out meanwhile does not count.
  if (canBecomeKeyWindow() && isVisible())
    becomeKey();
}

void Window::setContentView(CefRefPtr<View> view) {
  if (!view || view == content_view_)
    return;
  view->removeFromSuperview();
  if (box_)
    gtk_container_remove(GTK_CONTAINER(box_), content_view_->widget());
  content_view_->setWindow(nullptr);
  content_view_ = view;
  content_view_->setFrame(Rect{{0, 0}, contentRectForFrameRect(frame_).size});
  content_view_->setWindow(this);
  if (box_)
    gtk_box_pack_end(GTK_BOX(box_), content_view_->widget(), TRUE, TRUE, 0);
}

void Window::showOnDisplay(bool take_focus) {
  if (!gtk_window_)
    return;
  gtk_window_set_accept_focus(gtk_window_, canBecomeKeyWindow());
  gtk_window_set_focus_on_map(gtk_window_, take_focus && canBecomeKeyWindow());
  if (take_focus && canBecomeKeyWindow()) {
    gtk_window_present(gtk_window_);
    return;
  }
  gtk_widget_show(GTK_WIDGET(gtk_window_));
  gdk_window_raise(gtk_widget_get_window(GTK_WIDGET(gtk_window_)));
}

void Window::orderFront() {
  visible_ = true;
  showOnDisplay(false);
}

void Window::orderOut() {
  visible_ = false;
  resignKey();
  if (gtk_window_)
    gtk_widget_hide(GTK_WIDGET(gtk_window_));
}

void Window::makeKeyAndOrderFront() {
  visible_ = true;
  if (gtk_window_) {
    showOnDisplay(true);
    return;
  }
  makeKeyWindow();
}

void Window::makeKeyWindow() {
  if (!canBecomeKeyWindow() || isKeyWindow())
    return;
  if (gtk_window_) {
    // The window becomes key when the window manager gives it the focus.
    if (visible_)
      gtk_window_present(gtk_window_);
    return;
  }
  becomeKey();
}

bool Window::isKeyWindow() const { return keyWindowSlot() == this; }

void Window::becomeKey() {
  if (isKeyWindow())
    return;
  if (Window* previous = keyWindowSlot())
    previous->resignKey();
  keyWindowSlot() = this;
  if (delegate_)
    delegate_->windowDidBecomeKey(this);
}

void Window::resignKey() {
  if (!isKeyWindow())
    return;
  keyWindowSlot() = nullptr;
  if (delegate_)
    delegate_->windowDidResignKey(this);
}

void Window::miniaturize() {
  if (miniaturized_)
    return;
  miniaturized_ = true;
  resignKey();
  if (gtk_window_) {
    gtk_window_iconify(gtk_window_);
    return;
  }
  if (delegate_)
    delegate_->windowDidMiniaturize(this);
}

void Window::deminiaturize() {
  if (!miniaturized_)
    return;
  miniaturized_ = false;
  visible_ = true;
  if (gtk_window_) {
    gtk_window_deiconify(gtk_window_);
    return;
  }
  if (delegate_)
    delegate_->windowDidDeminiaturize(this);
}

void Window::zoom() {
  if (zoomed_) {
    setFrame(unzoomed_frame_, true);
    return;
  }
  const Screen* on = screen() ? screen() : Screen::mainScreen();
  if (!on && !gtk_window_)
    return;
  const Rect unzoomed = frame_;
  frame_ = on ? on->visibleFrame() : frame_;
  content_view_->setFrameSize(contentRectForFrameRect(frame_).size);
  unzoomed_frame_ = unzoomed;
  zoomed_ = true;
  if (gtk_window_)
    gtk_window_maximize(gtk_window_);
}

void Window::setLevel(int level) {
  level_ = level;
  if (gtk_window_)
    gtk_window_set_keep_above(gtk_window_, level > 0);
}

void Window::setTitle(std::string title) {
  title_ = std::move(title);
  if (gtk_window_)
    gtk_window_set_title(gtk_window_, title_.c_str());
}

void Window::setBackgroundColor(const Color& color) {
  background_color_ = color;
  if (!gtk_window_)
    return;
  GtkStyleContext* style = gtk_widget_get_style_context(GTK_WIDGET(gtk_window_));
  if (background_css_)
    gtk_style_context_remove_provider(style, GTK_STYLE_PROVIDER(background_css_));
  else
    background_css_ = gtk_css_provider_new();
  char css[160];
  std::snprintf(css, sizeof(css), "window { background-color: rgba(%d,%d,%d,%.3f); background-image: none; }",
                int(std::lround(color.red * 255)), int(std::lround(color.green * 255)),
                int(std::lround(color.blue * 255)), color.alpha);
  gtk_css_provider_load_from_data(background_css_, css, -1, nullptr);
  gtk_style_context_add_provider(style, GTK_STYLE_PROVIDER(background_css_), GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

double Window::backingScaleFactor() const {
  if (gtk_window_)
    return gtk_widget_get_scale_factor(GTK_WIDGET(gtk_window_));
  const Screen* on = screen();
  return on ? on->backingScaleFactor() : 1;
}

Screen* Window::screen() const {
  for (Screen* screen : Screen::screens()) {
    if (RectsIntersect(frame_, screen->frame()))
      return screen;
  }
  return nullptr;
}

void Window::performClose() {
  CefRefPtr<Window> self(this);
  if (delegate_ && !delegate_->windowShouldClose(this))
    return;
  close();
}

void Window::close() {
  CefRefPtr<Window> self(this);
  orderOut();
  if (delegate_)
    delegate_->windowWillClose(this);
}

void Window::makeFirstResponder(CefRefPtr<View> view) {
  first_responder_ = view;
  if (view)
    view->takeKeyboardFocus();
}

void Window::sendEvent(const Event& event) {
  CefRefPtr<View> target = first_responder_ ? first_responder_ : content_view_;
  if (event.type == EventType::KeyDown)
    target->keyDown(event);
  else
    target->keyUp(event);
}

unsigned long Window::windowNumber() const {
#ifdef GDK_WINDOWING_X11
  GdkWindow* gdk_window = gtk_window_ ? gtk_widget_get_window(GTK_WIDGET(gtk_window_)) : nullptr;
  if (gdk_window && GDK_IS_X11_WINDOW(gdk_window))
    return GDK_WINDOW_XID(gdk_window);
#endif
  return 0;
}

}  // namespace platform::desktop
