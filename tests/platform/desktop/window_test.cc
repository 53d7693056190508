// Windows on the test's own display, under a real window manager: what the
// window asks for, what the window manager makes of it, and what it tells.
#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/desktop/screen.h"
#include "platform/desktop/window.h"
#include "tests/platform/desktop/test_application.h"
#include "tests/support/display_tools.h"

namespace {

using namespace platform::desktop;
using desktop_test::TestApplication;
using test_support::ShownOf;
using test_support::WaitOnDisplay;

// Writes down the window's calls in the order they come, so that a test can compare the whole
// sequence. The answer to a close request is set through allow_close, and the request is logged
// whichever way it is answered.
class RecordingDelegate : public WindowDelegate {
 public:
  std::vector<std::string> calls;
  bool allow_close = true;

  bool windowShouldClose(Window*) override {
    calls.push_back("should close");
    return allow_close;
  }
  void windowWillClose(Window*) override { calls.push_back("will close"); }
  void windowDidBecomeKey(Window*) override { calls.push_back("key"); }
  void windowDidResignKey(Window*) override { calls.push_back("resign"); }
  void windowDidMiniaturize(Window*) override { calls.push_back("miniaturize"); }
  void windowDidDeminiaturize(Window*) override { calls.push_back("deminiaturize"); }
};

// Logs its teardown, and whether it could still reach its window at that moment. The log belongs
// to the test and is held by plain pointer, so it must outlive the view.
class TearDownRecorder : public View {
 public:
  explicit TearDownRecorder(std::vector<std::string>* log) : log_(log) {}
  void viewWillTearDown() override { log_->push_back(window() ? "torn down in its window" : "torn down alone"); }

 private:
  std::vector<std::string>* log_;
};

// Fetches the application before each test, so that it is there before the first window is made,
// and offers the wait that most tests need before they touch the display.
class WindowTest : public testing::Test {
 protected:
  void SetUp() override { application_ = TestApplication(); }

  // The window manager shows the window where its frame says.
  testing::AssertionResult WaitUntilShownAtItsFrame(const Window* window) {
    // The window's frame is read afresh on each try, since the window manager may still change it.
    // After a timeout the display is asked once more, so the message tells the state at that point
    // and not the one last compared.
    if (WaitOnDisplay([&] {
          const auto shown = ShownOf(window);
          return shown && shown->viewable && shown->frame == window->frame();
        }))
      return testing::AssertionSuccess();
    const auto shown = ShownOf(window);
    return testing::AssertionFailure() << "frame " << Text(window->frame()) << " shown "
                                       << (shown ? Text(shown->frame) + (shown->viewable ? " viewable" : " unmapped")
                                                 : "nothing");
  }

  // Fractions are cut off, so two frames that differ by less than a point can read the same in a
  // failure message.
  static std::string Text(const Rect& r) {
    return std::to_string(int(r.origin.x)) + "," + std::to_string(int(r.origin.y)) + " " +
           std::to_string(int(r.size.width)) + "x" + std::to_string(int(r.size.height));
  }

  Application* application_ = nullptr;
};

// It asks for close and minimize but has no title bit, and the window then gets no decorations.
// Its frame equals its content rectangle, which later tests rely on when they compare the two
// directly.
constexpr unsigned kNoTitleStyle = kWindowStyleMaskClosable | kWindowStyleMaskMiniaturizable;
constexpr unsigned kTitledStyle = kWindowStyleMaskTitled | kWindowStyleMaskClosable |
                                  kWindowStyleMaskMiniaturizable | kWindowStyleMaskResizable |
                                  kWindowStyleMaskUnifiedTitleAndToolbar;

TEST_F(WindowTest, TheContentLiesWhereItsRectangleSaysAndTheFrameAroundIt) {
  const struct {
    const char* label;
    unsigned style;
    bool decorated;
  } cases[] = {
      {"borderless", kWindowStyleMaskBorderless, false},
      {"closable without a title", kNoTitleStyle, false},
      {"titled", kTitledStyle, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const Rect content = MakeRect(100, 200, 300, 200);
    CefRefPtr<Window> window = new Window(content, c.style);
    // The content view's frame is relative to the window, so its origin is zero and not (100,
    // 200), even before the window is shown.
    EXPECT_EQ(window->contentView()->frame(), MakeRect(0, 0, 300, 200));
    window->orderFront();
    ASSERT_TRUE(WaitUntilShownAtItsFrame(window.get()));
    const auto shown = ShownOf(window.get());
    ASSERT_TRUE(shown);
    // Cocoa's y = 200 from the bottom of the 900-point screen: the content's
    // top edge is 500 pixels below the top of the display.
    EXPECT_EQ(shown->client, content);
    EXPECT_EQ(shown->undecorated, !c.decorated);
    // Taking the decorations off the frame must give back the very rectangle the window was made
    // with.
    EXPECT_EQ(window->contentRectForFrameRect(window->frame()), content);
    EXPECT_EQ(window->contentView()->frame(), MakeRect(0, 0, 300, 200));
    if (c.decorated) {
      // With y counted upwards, the left and bottom borders move the origin while the top one only
      // adds height. Borders of 1 at the left, right and bottom and 20 on top would give (99, 199,
      // 302, 221).
      const Decorations drawn = Window::titledDecorations();
      EXPECT_GT(drawn.top, 0);
      EXPECT_EQ(shown->frame, MakeRect(100 - drawn.left, 200 - drawn.bottom, 300 + drawn.left + drawn.right,
                                       200 + drawn.top + drawn.bottom));
    } else {
      EXPECT_EQ(shown->frame, content);
    }
    // A new frame: the window moves and the content view follows.
    window->setFrame(MakeRect(0, 0, 500, 400), true);
    // Checked without a wait: the content view is resized within setFrame, before the window
    // manager has answered. In a decorated window it is smaller than 500 by 400 by the size of the
    // borders.
    EXPECT_EQ(window->contentView()->frame(), (Rect{{0, 0}, window->contentRectForFrameRect(window->frame()).size}));
    // The window hears where the window manager put it a moment after the
    // display shows it.
    EXPECT_TRUE(WaitOnDisplay([&] {
      const auto moved = ShownOf(window.get());
      return moved && moved->frame == MakeRect(0, 0, 500, 400) && window->frame() == moved->frame;
    }));
  }
}

TEST_F(WindowTest, TheKeyWindowIsTheOneWithTheFocus) {
  RecordingDelegate first_delegate, second_delegate;
  CefRefPtr<Window> borderless = new Window(MakeRect(0, 0, 100, 100), kWindowStyleMaskBorderless);
  CefRefPtr<Window> first = new Window(MakeRect(100, 100, 200, 200), kTitledStyle);
  CefRefPtr<Window> second = new Window(MakeRect(500, 100, 200, 200), kTitledStyle);
  first->setDelegate(&first_delegate);
  second->setDelegate(&second_delegate);

  borderless->makeKeyAndOrderFront();
  // The window has to be on the display first; otherwise the two checks below would hold just
  // because nothing had happened yet.
  ASSERT_TRUE(WaitUntilShownAtItsFrame(borderless.get()));
  EXPECT_EQ(application_->keyWindow(), nullptr);  // A borderless window cannot become key.
  EXPECT_NE(test_support::FocusedWindow(), borderless->windowNumber());

  first->makeKeyAndOrderFront();
  ASSERT_TRUE(WaitOnDisplay([&] { return first->isKeyWindow(); }));
  second->makeKeyAndOrderFront();
  ASSERT_TRUE(WaitOnDisplay([&] { return second->isKeyWindow(); }));
  EXPECT_EQ(application_->keyWindow(), second.get());
  // The first window heard of the focus once and of its loss once, with nothing repeated in
  // between.
  EXPECT_EQ(first_delegate.calls, (std::vector<std::string>{"key", "resign"}));

  // A click into a window gives it the focus, as a person would.
  ASSERT_TRUE(WaitUntilShownAtItsFrame(first.get()));
  // The point is relative to the window, and 50, 50 lies inside even the bare content of 200 by
  // 200.
  ASSERT_TRUE(test_support::RunTool({"xdotool", "mousemove", "--window", std::to_string(first->windowNumber()), "50",
                                     "50", "click", "1"}));
  ASSERT_TRUE(WaitOnDisplay([&] { return first->isKeyWindow(); }));
  EXPECT_EQ(second_delegate.calls, (std::vector<std::string>{"key", "resign"}));
  EXPECT_EQ(test_support::FocusedWindow(), first->windowNumber());

  // Ordered out, a window is no longer key at once.
  first->orderOut();
  // No wait here: the window gives up its key state itself and does not stay key until the display
  // reports the lost focus.
  EXPECT_FALSE(first->isKeyWindow());
  EXPECT_FALSE(first->isVisible());
}

// Follows one window through minimizing, restoring and zooming. Its own state changes at once,
// while the display and the delegate come later, so each step checks the first directly and waits
// for the second. A step has to settle before the next, or late news from the window manager would
// mix with it.
TEST_F(WindowTest, MinimizeAndZoomAreTheWindowManagers) {
  RecordingDelegate delegate;
  const Rect content = MakeRect(50, 50, 300, 200);
  CefRefPtr<Window> window = new Window(content, kNoTitleStyle);
  window->setDelegate(&delegate);
  window->orderFront();
  ASSERT_TRUE(WaitUntilShownAtItsFrame(window.get()));

  window->miniaturize();
  // Asked for: the window says so at once; the delegate hears of it when the
  // window manager has done it.
  EXPECT_TRUE(window->isMiniaturized());
  EXPECT_FALSE(window->isVisible());
  // The whole list is compared, so any other call to the delegate before this point would fail the
  // wait.
  ASSERT_TRUE(WaitOnDisplay([&] { return delegate.calls == std::vector<std::string>{"miniaturize"}; }));
  EXPECT_TRUE(ShownOf(window.get())->iconic);
  window->deminiaturize();
  EXPECT_TRUE(window->isVisible());
  ASSERT_TRUE(WaitOnDisplay([&] { return delegate.calls.size() == 2; })) << testing::PrintToString(delegate.calls);
  EXPECT_EQ(delegate.calls.back(), "deminiaturize");
  ASSERT_TRUE(WaitUntilShownAtItsFrame(window.get()));
  EXPECT_FALSE(ShownOf(window.get())->iconic);

  // Minimized by the window manager itself (its iconify key), as a person
  // would.
  ASSERT_TRUE(test_support::RunTool({"xdotool", "windowminimize", "--sync", std::to_string(window->windowNumber())}));
  // This time the change starts outside the window, so its state has to follow the news from the
  // window manager. The third call shows that the delegate is told in this case too.
  ASSERT_TRUE(WaitOnDisplay([&] { return window->isMiniaturized() && delegate.calls.size() == 3; }));
  window->deminiaturize();
  ASSERT_TRUE(WaitUntilShownAtItsFrame(window.get()));

  window->zoom();
  EXPECT_TRUE(window->isZoomed());
  // With no panel on the display the visible frame is the whole screen, and the window takes it
  // before the window manager answers.
  EXPECT_EQ(window->frame(), Screen::mainScreen()->visibleFrame());
  // The window hears the window manager's last word a moment after the
  // display shows it.
  ASSERT_TRUE(WaitOnDisplay([&] {
    const auto shown = ShownOf(window.get());
    return shown && shown->maximized && shown->frame == Screen::mainScreen()->visibleFrame() &&
           window->frame() == shown->frame;
  }));
  EXPECT_TRUE(window->isZoomed());
  window->zoom();
  EXPECT_FALSE(window->isZoomed());
  // The second zoom brings back the frame from before the first. It can be compared with the
  // content rectangle because this style has no decorations.
  EXPECT_EQ(window->frame(), content);
  EXPECT_TRUE(WaitOnDisplay([&] {
    const auto shown = ShownOf(window.get());
    return shown && !shown->maximized && shown->frame == content && window->frame() == content;
  }));
  // A frame of its own ends a zoom.
  window->zoom();
  // Given while the window is zoomed, this frame replaces the zoomed one and is not kept for a
  // later return.
  window->setFrame(MakeRect(1, 2, 300, 400), true);
  EXPECT_FALSE(window->isZoomed());
  ASSERT_TRUE(WaitOnDisplay([&] {
    const auto shown = ShownOf(window.get());
    return shown && !shown->maximized && shown->frame == MakeRect(1, 2, 300, 400);
  }));
  // Asked again after the display has settled, so that a late report from the window manager
  // cannot have turned the zoom back on unnoticed.
  EXPECT_FALSE(window->isZoomed());
}

TEST_F(WindowTest, LevelsAboveTheNormalOneKeepTheWindowAbove) {
  CefRefPtr<Window> window = new Window(MakeRect(0, 0, 100, 100), kNoTitleStyle);
  window->orderFront();
  ASSERT_TRUE(WaitUntilShownAtItsFrame(window.get()));
  // The window is already on the display, so the new level has to reach the window manager for a
  // window it is managing. Level 0 then has to take the state away again.
  window->setLevel(25);
  ASSERT_TRUE(WaitOnDisplay([&] { return ShownOf(window.get())->above; }));
  window->setLevel(0);
  ASSERT_TRUE(WaitOnDisplay([&] { return !ShownOf(window.get())->above; }));
}

TEST_F(WindowTest, TheTitleIsShownAsGiven) {
  CefRefPtr<Window> window = new Window(MakeRect(0, 0, 100, 100), kTitledStyle);
  // The title goes beyond ASCII, so it has to survive the way to the display and back with its
  // encoding intact. It is set before the window is shown.
  window->setTitle("Tillora商户端");
  window->orderFront();
  ASSERT_TRUE(WaitOnDisplay([&] { return ShownOf(window.get())->title == "Tillora商户端"; }));
}

TEST_F(WindowTest, TheScreensAreTheDisplaysMonitors) {
  ASSERT_NE(Screen::mainScreen(), nullptr);
  // The test display has a single monitor, so the list holds the main screen's own pointer and
  // nothing else.
  EXPECT_EQ(Screen::screens(), std::vector<Screen*>{Screen::mainScreen()});
  EXPECT_EQ(Screen::mainScreen()->frame(), MakeRect(0, 0, 1440, 900));
  // No panel: the work area is the whole screen.
  EXPECT_EQ(Screen::mainScreen()->visibleFrame(), MakeRect(0, 0, 1440, 900));
  EXPECT_EQ(Screen::mainScreen()->backingScaleFactor(), 1);
  {
    test_support::TopPanel panel(25);
    // The panel takes 25 off the top. With y counted upwards the origin stays at zero and the
    // height falls from 900 to 875.
    EXPECT_EQ(Screen::mainScreen()->visibleFrame(), MakeRect(0, 0, 1440, 875));
  }
  {
    test_support::ScreenSize smaller(800, 600);
    // Made after the screen size and so destroyed before it. The work area is 600 - 20 = 580 high.
    test_support::TopPanel panel(20);
    EXPECT_EQ(Screen::mainScreen()->frame(), MakeRect(0, 0, 800, 600));
    EXPECT_EQ(Screen::mainScreen()->visibleFrame(), MakeRect(0, 0, 800, 580));
  }
  // The display is back at its first size once the block has ended, which later tests on the same
  // display depend on.
  EXPECT_EQ(Screen::mainScreen()->frame(), MakeRect(0, 0, 1440, 900));
}

TEST_F(WindowTest, TheScreenOfAWindowIsTheOneItsFrameLiesOn) {
  // The window is never ordered in, so the answer rests on its frame alone. Here it sticks out to
  // the right, with 40 of its 100 points still on the 1440-point screen, and that is enough.
  CefRefPtr<Window> window = new Window(MakeRect(1400, 800, 100, 100), kWindowStyleMaskBorderless);
  EXPECT_EQ(window->screen(), Screen::mainScreen());
  EXPECT_EQ(window->backingScaleFactor(), 1);
  // The frame touches the right edge, where the screen ends, but shares no area with it. The same
  // holds at (-100, -100), where it meets the screen in one corner. Both give null.
  window->setFrame(MakeRect(1440, 0, 100, 100), true);
  EXPECT_EQ(window->screen(), nullptr);
  window->setFrame(MakeRect(-100, -100, 100, 100), true);
  EXPECT_EQ(window->screen(), nullptr);
}

TEST_F(WindowTest, TheWindowManagersCloseAsksTheDelegate) {
  RecordingDelegate delegate;
  CefRefPtr<Window> window = new Window(MakeRect(100, 100, 200, 200), kTitledStyle);
  window->setDelegate(&delegate);
  window->makeKeyAndOrderFront();
  ASSERT_TRUE(WaitOnDisplay([&] { return window->isKeyWindow(); }));
  // The window manager's close key, pressed as a person would, goes to the
  // window with the focus. (While the window manager holds the keyboard, the
  // window loses the focus for a moment.)
  ASSERT_EQ(test_support::FocusedWindow(), window->windowNumber());
  // Counts the requests alone, because key and resign calls can fall between them when the focus
  // comes and goes.
  const auto asked = [&] { return std::count(delegate.calls.begin(), delegate.calls.end(), "should close"); };
  delegate.allow_close = false;
  ASSERT_TRUE(test_support::RunTool({"xdotool", "key", "alt+F4"}));
  // Waits for the focus to return as well, since the second key press goes to whichever window has
  // it.
  ASSERT_TRUE(WaitOnDisplay([&] { return asked() == 1 && window->isKeyWindow(); }));
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(ShownOf(window.get())->viewable);
  delegate.allow_close = true;
  ASSERT_TRUE(test_support::RunTool({"xdotool", "key", "alt+F4"}));
  ASSERT_TRUE(WaitOnDisplay([&] { return !window->isVisible(); }));
  EXPECT_EQ(asked(), 2);
  // The announcement is the last call, so a delegate hears nothing more from this window after it.
  EXPECT_EQ(delegate.calls.back(), "will close");
  EXPECT_FALSE(window->isKeyWindow());
  // The window is still held here, so closing has only taken it off the display and it can still
  // be looked up.
  ASSERT_TRUE(WaitOnDisplay([&] { return !ShownOf(window.get())->viewable; }));
}

TEST_F(WindowTest, PerformCloseAsksTheDelegate) {
  RecordingDelegate delegate;
  CefRefPtr<Window> window = new Window(MakeRect(0, 0, 100, 100), kTitledStyle);
  window->setDelegate(&delegate);
  window->orderFront();
  delegate.allow_close = false;
  // Asks and acts within the call, so no waits are needed. A refusal leaves the window visible,
  // and consent adds "will close" after the second request.
  window->performClose();
  EXPECT_TRUE(window->isVisible());
  delegate.allow_close = true;
  window->performClose();
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(delegate.calls, (std::vector<std::string>{"should close", "should close", "will close"}));
}

TEST_F(WindowTest, TheLastReferenceTearsTheHierarchyDown) {
  std::vector<std::string> log;
  // This reference outlives the window's block, so the view can be examined after its hierarchy is
  // gone.
  CefRefPtr<View> kept = new TearDownRecorder(&log);
  unsigned long number = 0;
  {
    CefRefPtr<Window> window = new Window(MakeRect(0, 0, 100, 100), kTitledStyle);
    // Taken now because the window no longer exists when the display is asked about it at the end.
    number = window->windowNumber();
    CefRefPtr<View> child = new View();
    window->contentView()->addSubview(child);
    child->addSubview(kept);
    // The view sits two levels down, below a plain child of the content view, and still finds its
    // window.
    EXPECT_EQ(kept->window(), window.get());
    window->makeKeyAndOrderFront();
    EXPECT_EQ(application_->windows(), std::vector<Window*>{window.get()});
    window->close();
    EXPECT_TRUE(log.empty());  // A closed window that is still held keeps its views.
  }
  // A single entry: closing did not tear the view down, and the last reference did so once, while
  // the view could still reach its window.
  EXPECT_EQ(log, std::vector<std::string>{"torn down in its window"});
  EXPECT_EQ(kept->window(), nullptr);
  EXPECT_TRUE(application_->windows().empty());
  EXPECT_EQ(application_->keyWindow(), nullptr);
  // The view lives on, out of every window, and the window is gone from the
  // display.
  EXPECT_EQ(gtk_widget_get_parent(kept->widget()), nullptr);
  // With a number of zero the lookup below would fail for want of a window and prove nothing.
  ASSERT_NE(number, 0u);
  // The tool fails for a window that does not exist, and that failure is what the wait is for.
  EXPECT_TRUE(WaitOnDisplay([&] { return !test_support::RunTool({"xwininfo", "-id", std::to_string(number)}); }));
}

}  // namespace
