/*
 * Ends root windows by several routes and at awkward moments, then checks that the result is the
 * same. A close can start at the root window, at its browser or at the window manager, and can
 * fall during the update, before the browser exists or while the browser is already closing. The
 * update gate holds the step that comes before the browser's creation, which lets a test place its
 * close exactly there. Most tests finish in one shared check that wants a single quit and no
 * browser left.
 */
#include <gtest/gtest.h>

#include <memory>

#include "include/cef_client.h"
#include "include/test/cef_framework_testing.h"
#include "include/wrapper/cef_closure_task.h"
#include "platform/desktop/application.h"
#include "platform/runloop/run_loop.h"
#include "tests/shell/window/window_road_fixture.h"
#include "tests/support/display_tools.h"
#include "tests/support/wait_until.h"

namespace window_road_test {
namespace {

using test_support::RunMainLoopUntil;

class RootWindowCloseTest : public WindowRoadTest {
 protected:
  // The root window ended, reported once, and took its window and browser.
  void ExpectEnded(const scoped_refptr<client::RootWindow>& root_window) {
    ASSERT_TRUE(WaitForEnd(root_window));
    // Fits a test with one root window: the quit count must be exactly one, and no live browser
    // may remain.
    EXPECT_EQ(loop_->quits, 1);
    EXPECT_EQ(root_window->GetBrowser(), nullptr);
    EXPECT_EQ(root_window->GetWindowHandle(), nullptr);
    EXPECT_EQ(cef_testing::LiveBrowserCount(), 0u);
    EXPECT_EQ(platform::desktop::Application::sharedApplication()->windows().size(), 1u);  // The hidden one.
  }
};

TEST_F(RootWindowCloseTest, WindowFirst) {
  scoped_refptr<client::RootWindow> root_window = OpenPage();
  root_window->Close(false);
  ExpectEnded(root_window);
}

TEST_F(RootWindowCloseTest, BrowserFirst) {
  scoped_refptr<client::RootWindow> root_window = OpenPage();
  root_window->GetBrowser()->GetHost()->CloseBrowser(false);
  ExpectEnded(root_window);
}

// The browser is drawn off the screen into the window's view: it goes with
// the window as a windowed one does.
TEST_F(RootWindowCloseTest, AWindowlessOneWindowFirst) {
  client::RootWindowConfig windowless = PageConfig();
  windowless.with_osr = true;
  scoped_refptr<client::RootWindow> root_window = Open(windowless);
  ASSERT_TRUE(WaitForPage(root_window));
  root_window->Close(false);
  ExpectEnded(root_window);
}

// As a person closes the key window: the window manager's close key.
TEST_F(RootWindowCloseTest, ByTheWindowManager) {
  scoped_refptr<client::RootWindow> root_window = OpenPage();
  platform::desktop::Window* window = Mac(root_window)->window();
  // The key press goes to whichever window has the focus, so the test waits until this one is both
  // key and seen on the display.
  ASSERT_TRUE(test_support::WaitOnDisplay([&] {
    const auto shown = test_support::ShownOf(window);
    return window->isKeyWindow() && shown && shown->viewable;
  }));
  ASSERT_TRUE(test_support::RunTool({"xdotool", "key", "alt+F4"}));
  ExpectEnded(root_window);
}

TEST_F(RootWindowCloseTest, DuringTheUpdate) {
  const int updates_before = UpdateGate::Passes();
  UpdateGate::Close();
  scoped_refptr<client::RootWindow> root_window = Open(PageConfig());
  root_window->Close(false);
  // The end does not wait for the update.
  ASSERT_TRUE(RunMainLoopUntil([&] { return loop_->quits == 1; }));
  // The update now finishes for a window that is already gone; it must pass the gate once and
  // leave no browser behind.
  UpdateGate::Open();
  ExpectEnded(root_window);
  EXPECT_EQ(UpdateGate::Passes(), updates_before + 1);
}

TEST_F(RootWindowCloseTest, AfterTheBrowserWasAskedForButBeforeItExists) {
  // The close is queued before the browser's creation, so the window's
  // clean-up comes between asking for the browser and its birth.
  auto closing = std::make_shared<scoped_refptr<client::RootWindow>>();
  // The callback is set before the root window exists, so it reads it from the shared holder. The
  // gate stays shut until the holder is filled, or the callback could find it empty.
  UpdateGate::SetBeforeReturn([closing] {
    scoped_refptr<client::RootWindow> root_window = *closing;
    CefPostTask(TID_UI, base::Closure([root_window] { root_window->Close(false); }));
  });
  UpdateGate::Close();
  scoped_refptr<client::RootWindow> root_window = Open(PageConfig());
  *closing = root_window;
  UpdateGate::Open();
  ASSERT_TRUE(RunMainLoopUntil([&] { return loop_->quits == 1; }));
  // The gate's callback is static state and would otherwise run in later updates too.
  UpdateGate::SetBeforeReturn(nullptr);
  *closing = nullptr;
  ExpectEnded(root_window);
}

TEST_F(RootWindowCloseTest, ARefusedCloseKeepsTheWindowUntilForced) {
  const struct {
    bool browser_closing;
    // A browser that is already closing makes an unforced close be refused, and force overrides
    // that: {true, false} keeps the window, {true, true} ends it.
    bool force;
    bool closes;
  } cases[] = {
      {false, false, true},
      {true, false, false},
      {true, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.browser_closing) + " " + std::to_string(c.force));
    scoped_refptr<client::RootWindow> root_window = Open(PageConfig());
    ASSERT_TRUE(WaitForBrowser(root_window));
    CefRefPtr<CefBrowser> browser = root_window->GetBrowser();
    if (c.browser_closing)
      browser->GetHost()->GetClient()->GetLifeSpanHandler()->DoClose(browser);
    // Dropped so that the test does not keep the browser alive while it waits for the end.
    browser = nullptr;
    root_window->Close(c.force);
    platform::RunLoop::Main()->RunOnce();  // The clean-up, if the close was taken.
    EXPECT_EQ(root_window->GetWindowHandle() == nullptr, c.closes);
    if (!c.closes)
      root_window->Close(true);
    ASSERT_TRUE(WaitForEnd(root_window));
  }
}

TEST_F(RootWindowCloseTest, CloseTwiceBeforeTheCleanUpEndsOnce) {
  scoped_refptr<client::RootWindow> root_window = Open(PageConfig());
  ASSERT_TRUE(WaitForBrowser(root_window));
  root_window->Close(false);
  // The loop has not run since the first call, so its clean-up is still pending when this one
  // arrives.
  root_window->Close(true);
  ExpectEnded(root_window);
}

TEST_F(RootWindowCloseTest, ThePopupsCloseButton) {
  // State 5 leaves a window at the size it was created with, so the 500 x 300 asked for below can
  // be checked.
  WriteWindowIni(R"({"x":0,"y":0,"width":0,"height":0,"state":5})");
  CefWindowInfo window_info;
  CefRefPtr<CefClient> client;
  CefBrowserSettings settings;
  CefPopupFeatures features;
  features.width = 500, features.widthSet = 1, features.height = 300, features.heightSet = 1;
  // The manager fills in window_info and client; the browser made from them below is what brings
  // the popup's window into being.
  scoped_refptr<client::RootWindow> popup =
      manager()->CreateRootWindowAsPopup(false, false, features, window_info, client, settings);
  ASSERT_NE(client, nullptr);
  EXPECT_EQ(popup->GetWindowHandle(), nullptr);  // No window before the browser.
  CefBrowserHost::CreateBrowser(window_info, client, "about:blank", settings, nullptr);
  ASSERT_TRUE(WaitForBrowser(popup));
  platform::desktop::Window* window = Mac(popup)->window();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->className(), "NSWindow");
  EXPECT_EQ(window->contentView()->frame().size, (platform::desktop::Size{500, 300}));
  auto* view = static_cast<platform::desktop::View*>(popup->GetBrowser()->GetHost()->GetWindowHandle());
  EXPECT_EQ(view->superview(), window->contentView());
  EXPECT_EQ(view->frame().size, (platform::desktop::Size{500, 300}));
  // The window manager's close key, pressed as a person would.
  ASSERT_TRUE(test_support::WaitOnDisplay(
      [&] { return window->isKeyWindow() && test_support::FocusedWindow() == window->windowNumber(); }));
  ASSERT_TRUE(test_support::RunTool({"xdotool", "key", "alt+F4"}));
  ExpectEnded(popup);
}

}  // namespace
}  // namespace window_road_test
