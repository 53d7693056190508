/*
 * Drives the application object through quitting, menu choices, key events and accessibility
 * attributes, and checks what reaches the root windows. The quitting tests go from terminate()
 * through the delegate to the closing of the windows, and the loop's count of quits tells whether
 * the end came exactly once. The menu and accessibility tests first wait for a key window, because
 * they look for the effect in that window's browser.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>

#include "platform/desktop/application.h"
#include "platform/desktop/nib.h"
#include "platform/framework/engine/browser_impl.h"
#include "platform/runloop/run_loop.h"
#include "shell/client_app_delegate.h"
#include "shell/client_application.h"
#include "tests/shell/window/window_road_fixture.h"
#include "tests/support/display_tools.h"
#include "tests/support/wait_until.h"

namespace window_road_test {
namespace {

using platform::desktop::Event;
using platform::desktop::EventType;

class ClientApplicationTest : public WindowRoadTest {
 protected:
  // Destroyed before the members of the base class, while the application is handed a plain
  // pointer to it. A test that sets it as the delegate therefore takes it back as its last step.
  ClientAppDelegate delegate_{true, false};
};

TEST_F(ClientApplicationTest, TerminateBeforeTheDelegateClosesNothing) {
  ASSERT_NE(application_, nullptr);
  scoped_refptr<client::RootWindow> root_window = Open(PageConfig());
  ASSERT_TRUE(WaitForBrowser(root_window));
  application_->terminate(nullptr);
  // One turn of the loop gives anything terminate() may have queued a chance to run, so the checks
  // below do not pass merely by coming too early.
  platform::RunLoop::Main()->RunOnce();
  EXPECT_NE(root_window->GetWindowHandle(), nullptr);
  EXPECT_EQ(loop_->quits, 0);
}

TEST_F(ClientApplicationTest, TerminateTwiceClosesEverythingOnce) {
  application_->setDelegate(&delegate_);
  scoped_refptr<client::RootWindow> first = Open(PageConfig());
  scoped_refptr<client::RootWindow> second = Open(PageConfig());
  ASSERT_TRUE(WaitForBrowser(first));
  ASSERT_TRUE(WaitForBrowser(second));
  application_->terminate(nullptr);
  // Comes before the test has waited for either window, so the second request meets an application
  // that has already been told to end.
  application_->terminate(nullptr);
  ASSERT_TRUE(WaitForEnd(first));
  ASSERT_TRUE(WaitForEnd(second));
  // Two requests and two closed windows still add up to a single quit.
  EXPECT_EQ(loop_->quits, 1);
  application_->setDelegate(nullptr);
}

TEST_F(ClientApplicationTest, TheQuitItemTerminates) {
  application_->setDelegate(&delegate_);
  scoped_refptr<client::RootWindow> root_window = Open(PageConfig());
  ASSERT_TRUE(WaitForBrowser(root_window));
  // The item is given an action but no target here, so the window closing below shows that
  // "terminate:" found its own way to the application.
  CefRefPtr<platform::desktop::MenuItem> quit = new platform::desktop::MenuItem("Quit tillora", "terminate:", "q");
  ASSERT_TRUE(quit->perform());
  ASSERT_TRUE(WaitForEnd(root_window));
  EXPECT_EQ(loop_->quits, 1);
  application_->setDelegate(nullptr);
}

TEST_F(ClientApplicationTest, TheTestMenuRunsItsCommandsOnTheKeyWindowsBrowser) {
  // As the application's start does: the menu first, then the window.
  ASSERT_TRUE(platform::desktop::LoadNibNamed("MainMenu", &delegate_));
  application_->setDelegate(&delegate_);
  scoped_refptr<client::RootWindow> first = Open(PageConfig());
  scoped_refptr<client::RootWindow> second = Open(PageConfig());
  ASSERT_TRUE(WaitForBrowser(first));
  ASSERT_TRUE(WaitForBrowser(second));
  platform::desktop::Window* window = Mac(second)->window();
  // A busy window manager may leave the keyboard with the window that had
  // it: the window asks again now and then, as a person would click it.
  auto asked = std::chrono::steady_clock::now();
  ASSERT_TRUE(test_support::WaitOnDisplay([&] {
    const auto shown = test_support::ShownOf(window);
    // Asks at most about once in two seconds: each request moves asked forward, and the polls in
    // between only look.
    if (!window->isKeyWindow() && std::chrono::steady_clock::now() - asked > std::chrono::seconds(2)) {
      window->makeKeyAndOrderFront();
      asked = std::chrono::steady_clock::now();
    }
    // Being key is not enough: the window must also be on display with the very frame it reports
    // before the mouse is used on its menus.
    return window->isKeyWindow() && shown && shown->frame == window->frame();
  }));
  // Chosen with the mouse, as a person would.
  ASSERT_TRUE(test_support::ChooseFromMenuBar(window, "Tests", "Zoom In"));
  // Each Zoom In adds 0.5, so the level goes from 0 to 0.5 to 1.0. Waiting for the first step
  // before choosing again keeps the two apart. Both values are exact in binary, so == is enough.
  ASSERT_TRUE(test_support::WaitOnDisplay([&] { return second->GetBrowser()->GetHost()->GetZoomLevel() == 0.5; }));
  ASSERT_TRUE(test_support::ChooseFromMenuBar(window, "Tests", "Zoom In"));
  ASSERT_TRUE(test_support::WaitOnDisplay([&] { return second->GetBrowser()->GetHost()->GetZoomLevel() == 1.0; }));
  // The other window's browser has kept its level, so the commands went to the key window's
  // browser alone.
  EXPECT_EQ(first->GetBrowser()->GetHost()->GetZoomLevel(), 0.0);
  ASSERT_TRUE(test_support::ChooseFromMenuBar(window, "Tests", "Zoom Reset"));
  ASSERT_TRUE(test_support::WaitOnDisplay([&] { return second->GetBrowser()->GetHost()->GetZoomLevel() == 0.0; }));
  // The quit item ends the application.
  ASSERT_TRUE(test_support::ChooseFromMenuBar(window, "tillora", "Quit tillora"));
  ASSERT_TRUE(WaitForEnd(first));
  ASSERT_TRUE(WaitForEnd(second));
  EXPECT_EQ(loop_->quits, 1);
  // The menu was loaded with a pointer to delegate_, so it is taken down together with the
  // delegate, before delegate_ is destroyed.
  application_->setMainMenu(nullptr);
  application_->setDelegate(nullptr);
}

// Stands in as first responder so that a key event raises an exception from inside sendEvent().
class ThrowingView : public platform::desktop::View {
 public:
  void keyDown(const Event&) override { throw std::runtime_error("key"); }
};

TEST_F(ClientApplicationTest, TheHandlingFlagSurvivesAnException) {
  CefRefPtr<platform::desktop::Window> window =
      new platform::desktop::Window(platform::desktop::MakeRect(0, 0, 10, 10), 1);
  window->makeFirstResponder(new ThrowingView());
  EXPECT_THROW(application_->sendEvent(Event{EventType::KeyDown, window.get(), 0, "", 0}), std::runtime_error);
  EXPECT_FALSE(application_->isHandlingSendEvent());
  // Starts again with the flag already set, as it is during a nested send. It has to come back
  // true, so sendEvent() must restore the value it found; simply clearing the flag would pass the
  // first half and fail here.
  application_->setHandlingSendEvent(true);
  EXPECT_THROW(application_->sendEvent(Event{EventType::KeyDown, window.get(), 0, "", 0}), std::runtime_error);
  EXPECT_TRUE(application_->isHandlingSendEvent());
}

TEST_F(ClientApplicationTest, VoiceOverSwitchesTheKeyWindowsBrowser) {
  application_->setDelegate(&delegate_);
  scoped_refptr<client::RootWindow> root_window = Open(PageConfig());
  ASSERT_TRUE(WaitForBrowser(root_window));
  auto* browser = static_cast<cef_engine::BrowserImpl*>(root_window->GetBrowser().get());
  // The attribute acts on the key window's browser, so setting it before there is a key window
  // would leave nothing to switch.
  ASSERT_TRUE(test_support::WaitOnDisplay([&] { return application_->keyWindow() != nullptr; }));
  application_->accessibilitySetValue(1, "AXEnhancedUserInterface");
  EXPECT_EQ(browser->accessibility_state(), STATE_ENABLED);
  application_->accessibilitySetValue(0, "AXEnhancedUserInterface");
  EXPECT_EQ(browser->accessibility_state(), STATE_DISABLED);
  // The value 1 would enable the state under the other name, so a state that stays disabled shows
  // that the attribute's name is checked.
  application_->accessibilitySetValue(1, "AXOtherAttribute");
  EXPECT_EQ(browser->accessibility_state(), STATE_DISABLED);
  application_->setDelegate(nullptr);
}

}  // namespace
}  // namespace window_road_test
