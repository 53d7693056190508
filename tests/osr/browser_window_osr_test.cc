// The windowless browser window on the real display: the page the browser
// paints off the screen is drawn with OpenGL in the window's view, where a
// screenshot of the display finds it, and a real click on the view reaches
// the page.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "osr/browser_window_osr_mac.h"
#include "platform/desktop/window.h"
#include "shell/main_message_loop_std.h"
#include "tests/osr/osr_window_fixture.h"
#include "tests/support/display_tools.h"
#include "tests/support/engine_scope.h"
#include "tests/support/http_fixture.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"

namespace {

using platform::desktop::Rect;
using platform::desktop::Window;

struct Pixel {
  int r = -1, g = -1, b = -1;
  bool operator==(const Pixel& o) const { return r == o.r && g == o.g && b == o.b; }
};

std::ostream& operator<<(std::ostream& out, const Pixel& p) {
  return out << "rgb(" << p.r << ", " << p.g << ", " << p.b << ")";
}

// The display's pixel at (x, y), from a screenshot taken as a person would.
Pixel ScreenPixel(int x, int y) {
  test_support::TempDir folder;
  const std::string file = folder.Child("screen.png");
  if (!test_support::RunTool({"import", "-window", "root", file}))
    return {};
  GdkPixbuf* picture = gdk_pixbuf_new_from_file(file.c_str(), nullptr);
  if (!picture)
    return {};
  Pixel pixel;
  if (x >= 0 && y >= 0 && x < gdk_pixbuf_get_width(picture) && y < gdk_pixbuf_get_height(picture)) {
    const guchar* p =
        gdk_pixbuf_get_pixels(picture) + y * gdk_pixbuf_get_rowstride(picture) + x * gdk_pixbuf_get_n_channels(picture);
    pixel = {p[0], p[1], p[2]};
  }
  g_object_unref(picture);
  return pixel;
}

constexpr Pixel kPageColour{200, 30, 60};
constexpr Pixel kButtonColour{30, 140, 40};

class BrowserWindowOsrTest : public osr_test::OsrWindowTest {
 protected:
  void SetUp() override {
    OsrWindowTest::SetUp();
    http_.Set("/page.html", {200, "text/html",
                             "<html><body style='margin:0;background:rgb(200,30,60)' onload=\"document.title='ready'\">"
                             "<button style='position:absolute;left:200px;top:0;width:200px;height:300px;border:0;"
                             "background:rgb(30,140,40)' onclick=\"document.title='clicked'\"></button><script>"
                             "onfocus = () => document.title = 'focus'; onblur = () => document.title = 'blur';"
                             "document.onvisibilitychange = () => document.title = document.visibilityState;"
                             "</script></body></html>"});
  }

  // A titled window can take the keyboard.
  void Open(unsigned style = platform::desktop::kWindowStyleMaskBorderless, const char* page = "/page.html") {
    OsrWindowTest::Open(page, style);
  }

  // Where the view's point (x, y), top-left origin, is on the display, in
  // the display's pixels (the screen's scale times GDK's points).
  void OnScreen(int x, int y, int& screen_x, int& screen_y) {
    GtkWidget* widget = browser_window_->GetWindowHandle()->widget();
    GtkAllocation area;
    gtk_widget_get_allocation(widget, &area);
    gdk_window_get_origin(gtk_widget_get_window(widget), &screen_x, &screen_y);
    if (!gtk_widget_get_has_window(widget)) {
      screen_x += area.x;
      screen_y += area.y;
    }
    const int scale = gtk_widget_get_scale_factor(widget);
    screen_x = (screen_x + x) * scale;
    screen_y = (screen_y + y) * scale;
  }
};

TEST_F(BrowserWindowOsrTest, ThePageShowsInTheViewAndARealClickPressesItsButton) {
  Open();
  // The page is painted at the screen's scale.
  EXPECT_EQ(browser_window_->GetDeviceScaleFactor(),
            float(gtk_widget_get_scale_factor(browser_window_->GetWindowHandle()->widget())));
  int x = 0, y = 0;
  OnScreen(100, 150, x, y);
  Pixel seen;
  EXPECT_TRUE(test_support::WaitOnDisplay([&] { return (seen = ScreenPixel(x, y)) == kPageColour; })) << seen;
  OnScreen(300, 150, x, y);
  EXPECT_TRUE(test_support::WaitOnDisplay([&] { return (seen = ScreenPixel(x, y)) == kButtonColour; })) << seen;
  ASSERT_TRUE(
      test_support::RunTool({"xdotool", "mousemove", "--sync", std::to_string(x), std::to_string(y), "click", "1"}));
  EXPECT_TRUE(test_support::RunMainLoopUntil([&] { return recorder_.Saw("clicked"); }));
}

bool ClickAt(int x, int y) {
  return test_support::RunTool({"xdotool", "mousemove", "--sync", std::to_string(x), std::to_string(y), "click", "1"})
      .has_value();
}

TEST_F(BrowserWindowOsrTest, ASelectsListMovedUpToFitIsChosenFromWhereItIsDrawn) {
  // The list of three rows below the select would reach 34 points past the
  // view's bottom: it is drawn moved up, from 240 to 300.
  http_.Set("/select.html",
            {200, "text/html",
             "<html><body style='margin:0;background:rgb(200,30,60)' onload=\"document.title='ready'\">"
             "<select id=s style='position:absolute;left:10px;top:250px;width:120px;height:24px'>"
             "<option>a</option><option>b</option><option>c</option></select>"
             "<script>s.onchange = () => document.title = 'changed ' + s.value;</script></body></html>"});
  Open(platform::desktop::kWindowStyleMaskBorderless, "/select.html");
  int x = 0, y = 0;
  OnScreen(60, 262, x, y);
  ASSERT_TRUE(ClickAt(x, y));
  // The chosen row is highlighted where the list is drawn.
  OnScreen(110, 250, x, y);
  const Pixel highlight{51, 102, 217};
  Pixel seen;
  EXPECT_TRUE(test_support::WaitOnDisplay([&] { return (seen = ScreenPixel(x, y)) == highlight; })) << seen;
  // The second row as drawn, between 260 and 280.
  OnScreen(60, 270, x, y);
  ASSERT_TRUE(ClickAt(x, y));
  EXPECT_TRUE(test_support::RunMainLoopUntil([&] { return recorder_.Saw("changed b"); }));
}

TEST_F(BrowserWindowOsrTest, TheDesktopsInputMethodComposesIntoTheFocusedField) {
  // GTK's own input method: Ctrl+Shift+U, the character's code, then space.
  test_support::ScopedEnv input_method("GTK_IM_MODULE", "gtk-im-context-simple");
  http_.Set("/field.html", {200, "text/html",
                            "<html><body onload=\"document.title='ready'\"><input id=field autofocus><script>"
                            "field.oninput = () => document.title = 'value ' + field.value;"
                            "onfocus = () => document.title = 'focus';</script></body></html>"});
  Open(platform::desktop::kWindowStyleMaskTitled, "/field.html");
  browser_window_->SetFocus(true);
  ASSERT_TRUE(test_support::RunMainLoopUntil([&] { return recorder_.Saw("focus"); }));
  // The keys go to the window that has the display's keyboard, which a busy
  // window manager hands over a while after it was asked.
  ASSERT_TRUE(test_support::RunMainLoopUntil([&] { return window_->isKeyWindow(); }));
  ASSERT_TRUE(test_support::RunTool({"xdotool", "key", "--delay", "50", "ctrl+shift+u", "4", "f", "6", "0"}));
  // The composition shows in the field while it goes on.
  EXPECT_TRUE(test_support::RunMainLoopUntil([&] { return recorder_.Saw("value u4f60"); }));
  ASSERT_TRUE(test_support::RunTool({"xdotool", "key", "space"}));
  EXPECT_TRUE(test_support::RunMainLoopUntil([&] { return recorder_.Saw("value 你"); }));
}

TEST_F(BrowserWindowOsrTest, TheWheelOverTheViewScrollsThePageAndLeavingItLeavesThePage) {
  http_.Set("/long.html", {200, "text/html",
                           "<html><body style='margin:0' onload=\"document.title='ready'\">"
                           "<div id=d style='height:3000px'></div><script>"
                           "onscroll = () => document.title = 'scrolled';"
                           "d.onmouseleave = () => document.title = 'left';</script></body></html>"});
  Open(platform::desktop::kWindowStyleMaskBorderless, "/long.html");
  int x = 0, y = 0;
  OnScreen(200, 150, x, y);
  ASSERT_TRUE(test_support::RunTool(
      {"xdotool", "mousemove", "--sync", std::to_string(x), std::to_string(y), "click", "5", "click", "5"}));
  EXPECT_TRUE(test_support::RunMainLoopUntil([&] { return recorder_.Saw("scrolled"); }));
  // Off the view, to the left of its window.
  OnScreen(-50, 150, x, y);
  ASSERT_TRUE(test_support::RunTool({"xdotool", "mousemove", "--sync", std::to_string(x), std::to_string(y)}));
  EXPECT_TRUE(test_support::RunMainLoopUntil([&] { return recorder_.Saw("left"); }));
}

// A touchpad's step as GDK hands it to the application: a smooth scroll of
// `steps` for the window the pointer is over, marked when it ends the
// gesture.
void PutTouchpadStep(GdkWindow* window, double steps, bool ends_gesture) {
  GdkEvent* scroll = gdk_event_new(GDK_SCROLL);
  scroll->scroll.window = GDK_WINDOW(g_object_ref(window));
  scroll->scroll.time = GDK_CURRENT_TIME;
  scroll->scroll.x = scroll->scroll.y = 20;
  int x = 0, y = 0;
  gdk_window_get_origin(window, &x, &y);
  scroll->scroll.x_root = x + 20;
  scroll->scroll.y_root = y + 20;
  scroll->scroll.direction = GDK_SCROLL_SMOOTH;
  scroll->scroll.delta_y = steps;
  scroll->scroll.is_stop = ends_gesture;
  gdk_event_set_device(scroll, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_window_get_display(window))));
  gdk_event_put(scroll);
  gdk_event_free(scroll);
}

// The widget OpenGL draws in, inside a view's.
GtkWidget* DrawingAreaIn(GtkWidget* widget) {
  if (GTK_IS_DRAWING_AREA(widget) || !GTK_IS_CONTAINER(widget))
    return GTK_IS_DRAWING_AREA(widget) ? widget : nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
  GtkWidget* found = nullptr;
  for (GList* child = children; child && !found; child = child->next)
    found = DrawingAreaIn(GTK_WIDGET(child->data));
  g_list_free(children);
  return found;
}

TEST_F(BrowserWindowOsrTest, AGesturesEndReachesThePageOnceWhereverThePointerWent) {
  // The page counts the wheel in the first step's units.
  http_.Set("/wheel.html", {200, "text/html",
                            "<html><body style='margin:0' onload=\"document.title='ready'\">"
                            "<div style='height:30000px'></div><script>let unit = 0, sum = 0;"
                            "onwheel = e => { unit = unit || e.deltaY; sum += e.deltaY;"
                            " document.title = 'wheel ' + Math.round(sum / unit); };</script></body></html>"});
  Open(platform::desktop::kWindowStyleMaskBorderless, "/wheel.html");
  GdkWindow* view = gtk_widget_get_window(DrawingAreaIn(browser_window_->GetWindowHandle()->widget()));
  CefRefPtr<Window> elsewhere = new Window(Rect{{600, 300}, {200, 200}}, platform::desktop::kWindowStyleMaskBorderless);
  elsewhere->makeKeyAndOrderFront();
  GtkWidget* other_widget = GTK_WIDGET(elsewhere->gtkWindow());
  ASSERT_TRUE(test_support::RunMainLoopUntil([&] { return gtk_widget_get_mapped(other_widget); }));
  GdkWindow* other = gtk_widget_get_window(other_widget);
  // Steps of 1, 2, 4, ...: the sum tells which of them reached the page.
  PutTouchpadStep(view, 1, false);
  ASSERT_TRUE(test_support::RunMainLoopUntil([&] { return recorder_.Saw("wheel 1"); }));
  PutTouchpadStep(view, 2, true);    // ends over the view: heard once
  PutTouchpadStep(view, 4, false);   // a new gesture
  PutTouchpadStep(other, 8, true);   // ends over another window: heard
  PutTouchpadStep(other, 16, true);  // after the end, the other window's own
  PutTouchpadStep(view, 32, false);
  EXPECT_TRUE(test_support::RunMainLoopUntil([&] { return recorder_.Saw("wheel 47"); }))
      << "last heard: " << recorder_.titles.back();
  elsewhere->close();
}

TEST_F(BrowserWindowOsrTest, FocusIsGivenAndGivenUpAsTheRootWindowSays) {
  Open(platform::desktop::kWindowStyleMaskTitled);
  recorder_.titles.clear();
  browser_window_->SetFocus(true);
  EXPECT_TRUE(test_support::RunMainLoopUntil([&] { return recorder_.Saw("focus"); }));
  browser_window_->SetFocus(false);
  EXPECT_TRUE(test_support::RunMainLoopUntil([&] { return recorder_.Saw("blur"); }));
}

TEST_F(BrowserWindowOsrTest, HidingTellsThePageOnceAndShowingBringsItBackWithFocus) {
  Open();
  recorder_.titles.clear();
  browser_window_->Hide();
  browser_window_->Hide();
  EXPECT_TRUE(test_support::RunMainLoopUntil([&] { return recorder_.Saw("hidden"); }));
  browser_window_->Show();
  EXPECT_TRUE(test_support::RunMainLoopUntil([&] { return recorder_.Saw("visible"); }));
  EXPECT_EQ(std::count(recorder_.titles.begin(), recorder_.titles.end(), "hidden"), 1);
}

TEST_F(BrowserWindowOsrTest, ClosingDeletesThePagesTextureInTheViewsContext) {
  Open();
  platform::desktop::View* view = browser_window_->GetWindowHandle();
  auto* gl_view = static_cast<platform::desktop::OpenGLView*>(view);
  // The view outlives its browser window: its window still holds it.
  CefRefPtr<platform::desktop::View> held(view);
  ASSERT_TRUE(test_support::RunMainLoopUntil([&] {
    gl_view->openGLContext()->MakeCurrent();
    GLint texture = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
    platform::gl::Context::ClearCurrent();
    return texture != 0;
  }));
  gl_view->openGLContext()->MakeCurrent();
  GLint texture = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
  platform::gl::Context::ClearCurrent();
  recorder_.browser->GetHost()->CloseBrowser(true);
  ASSERT_TRUE(test_support::RunMainLoopUntil([&] { return !browser_window_; }));
  recorder_.browser = nullptr;
  gl_view->openGLContext()->MakeCurrent();
  EXPECT_FALSE(glIsTexture(static_cast<GLuint>(texture)));
  platform::gl::Context::ClearCurrent();
}

}  // namespace
