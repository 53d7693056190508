/*
 * Checks how a CEF browser is tied to the desktop view that hosts it: placement, resizing, key
 * events and closing from either side. The fixture starts CEF, opens a browser as a child of a
 * window's content view and waits for the client to receive it. Client keeps what the browser
 * reports, and the tests read it from there. Teardown runs in the reverse order: window, browser,
 * then CEF.
 */
#include <gtest/gtest.h>

#include <vector>

#include "include/cef_app.h"
#include "include/cef_client.h"
#include "include/cef_request_context.h"
#include "include/test/cef_framework_testing.h"
#include "platform/desktop/application.h"
#include "platform/desktop/browser_view.h"
#include "tests/support/engine_scope.h"
#include "tests/platform/desktop/test_application.h"
#include "tests/support/wait_until.h"

namespace {

using namespace platform::desktop;
using test_support::RunMainLoopUntil;

class Client : public CefClient, public CefLifeSpanHandler, public CefKeyboardHandler {
 public:
  // Held from OnAfterCreated to OnBeforeClose. CEF expects references to a browser to be released
  // by then.
  CefRefPtr<CefBrowser> browser;
  bool closed = false;
  std::vector<CefKeyEvent> keys;

  CefRefPtr<CefLifeSpanHandler> GetLifeSpanHandler() override { return this; }
  CefRefPtr<CefKeyboardHandler> GetKeyboardHandler() override { return this; }
  void OnAfterCreated(CefRefPtr<CefBrowser> b) override { browser = b; }
  void OnBeforeClose(CefRefPtr<CefBrowser>) override {
    closed = true;
    browser = nullptr;
  }
  bool OnPreKeyEvent(CefRefPtr<CefBrowser>, const CefKeyEvent& event, CefEventHandle, bool*) override {
    keys.push_back(event);
    // Marks the key as handled, so it goes no further into the page.
    return true;
  }

  IMPLEMENT_REFCOUNTING(Client);
};

class BrowserViewTest : public testing::Test {
 protected:
  void SetUp() override {
    static const char* argv[] = {"desktop_tests"};
    CefSettings settings;
    settings.browser_subprocess_path = test_support::kHelperModule;
    ASSERT_TRUE(CefInitialize(CefMainArgs(1, const_cast<char**>(argv)), settings, nullptr, nullptr));
    desktop_test::TestApplication();
    window_ = new Window(MakeRect(0, 0, 400, 300), kWindowStyleMaskTitled);
    CefWindowInfo info;
    info.SetAsChild(window_->contentView(), 10, 20, 300, 200);
    CefBrowserHost::CreateBrowser(info, client_, "about:blank", CefBrowserSettings(), nullptr);
    // The browser is not delivered by CreateBrowser itself; the loop has to run until
    // OnAfterCreated has been called.
    ASSERT_TRUE(RunMainLoopUntil([&] { return client_->browser != nullptr; }));
    // On this platform the window handle is the browser's View. The fixture does not own it, so
    // the pointer is good only while that view lives.
    view_ = static_cast<View*>(client_->browser->GetHost()->GetWindowHandle());
  }
  void TearDown() override {
    // Dropping the window starts the browser's close. CefShutdown needs all browsers closed, so
    // the loop runs until OnBeforeClose has come. If a test has already closed the browser, the
    // wait is over at once.
    window_ = nullptr;
    RunMainLoopUntil([&] { return client_->closed; });
    CefShutdown();
  }

  CefRefPtr<Client> client_ = new Client();
  CefRefPtr<Window> window_;
  View* view_ = nullptr;
};

TEST_F(BrowserViewTest, ABrowserGetsAViewInItsParent) {
  ASSERT_NE(view_, nullptr);
  ASSERT_EQ(window_->contentView()->subviews().size(), 1u);
  EXPECT_EQ(window_->contentView()->subviews()[0].get(), view_);
  EXPECT_EQ(view_->frame(), MakeRect(10, 20, 300, 200));
  EXPECT_FALSE(view_->isHidden());
  // The content grows from 400 x 300 to 500 x 400. The view keeps its origin at 10, 20 and takes
  // up the extra 100 each way, going from 300 x 200 to 400 x 300.
  window_->setFrame(window_->frameRectForContentRect(MakeRect(0, 0, 500, 400)), true);
  EXPECT_EQ(view_->frame(), MakeRect(10, 20, 400, 300));
  EXPECT_EQ(static_cast<BrowserView*>(view_)->browser()->GetIdentifier(), client_->browser->GetIdentifier());
}

TEST_F(BrowserViewTest, KeyEventsReachTheBrowser) {
  // GTK drops key presses for a window that is not on the display.
  window_->makeKeyAndOrderFront();
  ASSERT_TRUE(RunMainLoopUntil([&] { return window_->isKeyWindow(); }));
  Application::sharedApplication()->sendEvent(
      Event{EventType::KeyDown, window_.get(), 0x41, "a", kEventModifierFlagShift | kEventModifierFlagCommand});
  Application::sharedApplication()->sendEvent(Event{EventType::KeyUp, window_.get(), 0x41, "", 0});
  // No turn of the loop comes in between: the events must have reached the client by the time
  // sendEvent returns.
  ASSERT_EQ(client_->keys.size(), 2u);
  EXPECT_EQ(client_->keys[0].type, KEYEVENT_RAWKEYDOWN);
  EXPECT_EQ(client_->keys[0].windows_key_code, 0x41);
  EXPECT_EQ(client_->keys[0].character, u'a');
  EXPECT_EQ(client_->keys[0].modifiers, uint32_t(EVENTFLAG_SHIFT_DOWN | EVENTFLAG_COMMAND_DOWN));
  EXPECT_EQ(client_->keys[1].type, KEYEVENT_KEYUP);
  // The key-up event carries no characters, which becomes a character of 0.
  EXPECT_EQ(client_->keys[1].character, 0);
}

TEST_F(BrowserViewTest, TheBrowserEndsWithItsWindow) {
  window_ = nullptr;
  EXPECT_FALSE(client_->closed);  // The close waits for the next turn of the loop.
  ASSERT_TRUE(RunMainLoopUntil([&] { return client_->closed; }));
  EXPECT_EQ(cef_testing::LiveBrowserCount(), 0u);
}

TEST_F(BrowserViewTest, ABrowserThatEndsLeavesItsView) {
  // The opposite direction: the browser closes first, by force, and its view must be gone from a
  // window that stays open.
  client_->browser->GetHost()->CloseBrowser(true);
  ASSERT_TRUE(RunMainLoopUntil([&] { return client_->closed; }));
  EXPECT_TRUE(window_->contentView()->subviews().empty());
}

}  // namespace
