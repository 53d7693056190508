/*
 * Checks how the manager tracks several root windows at once and hands out request contexts. The
 * active browser follows the key window, and the loop is told to quit only when the last window
 * has ended. The two fixtures at the end repeat the context call under other command-line
 * switches, which decide whether browsers share a context, share just a cache path or have neither
 * in common.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <thread>

#include "platform/desktop/application.h"
#include "tests/shell/window/window_road_fixture.h"
#include "tests/support/display_tools.h"
#include "tests/support/wait_until.h"

namespace window_road_test {
namespace {

using test_support::RunMainLoopUntil;

class RootWindowManagerTest : public WindowRoadTest {};

TEST_F(RootWindowManagerTest, TheActiveWindowAndItsBrowser) {
  // With the gate shut the window exists but its browser cannot, which is the state checked first.
  UpdateGate::Close();
  scoped_refptr<client::RootWindow> first = Open(PageConfig());
  // Active from its creation, before any key event; no browser yet.
  EXPECT_EQ(manager()->GetActiveBrowser(), nullptr);
  UpdateGate::Open();
  ASSERT_TRUE(WaitForBrowser(first));
  EXPECT_TRUE(manager()->GetActiveBrowser()->IsSame(first->GetBrowser()));

  scoped_refptr<client::RootWindow> second = Open(PageConfig());
  ASSERT_TRUE(WaitForBrowser(second));
  // Shown, the second window becomes key once the window manager gives it
  // the focus.
  const auto active_is = [&](const scoped_refptr<client::RootWindow>& root_window) {
    return test_support::WaitOnDisplay([&] {
      CefRefPtr<CefBrowser> active = manager()->GetActiveBrowser();
      return active && active->IsSame(root_window->GetBrowser());
    });
  };
  EXPECT_TRUE(active_is(second));
  // Making the older window key shows that the active one follows the focus, not the order of
  // creation.
  Mac(first)->window()->makeKeyWindow();
  EXPECT_TRUE(active_is(first));

  // Minimized, the second window cannot take the focus when the first goes.
  second->Show(client::RootWindow::ShowMinimized);
  first->Close(false);
  ASSERT_TRUE(WaitForEnd(first));
  EXPECT_EQ(manager()->GetActiveBrowser(), nullptr);
  // One window is still open, so there is no quit yet.
  EXPECT_EQ(loop_->quits, 0);
  second->Close(false);
  ASSERT_TRUE(WaitForEnd(second));
  EXPECT_EQ(loop_->quits, 1);
}

TEST_F(RootWindowManagerTest, CloseAllWindowsFromAWorkerQuitsOnce) {
  scoped_refptr<client::RootWindow> first = Open(PageConfig());
  scoped_refptr<client::RootWindow> second = Open(PageConfig());
  ASSERT_TRUE(WaitForBrowser(first));
  ASSERT_TRUE(WaitForBrowser(second));
  // The worker is joined before the main loop runs, so the call must return without waiting for
  // the main thread.
  std::thread([this] { manager()->CloseAllWindows(false); }).join();
  ASSERT_TRUE(WaitForEnd(first));
  ASSERT_TRUE(WaitForEnd(second));
  manager()->CloseAllWindows(false);  // Nothing left to close.
  // Gives a second quit, had the empty close queued one, time to show up.
  test_support::RunMainLoopUntil([] { return false; }, std::chrono::milliseconds(10));
  EXPECT_EQ(loop_->quits, 1);
}

TEST_F(RootWindowManagerTest, TheSharedRequestContext) {
  CefRefPtr<CefRequestContext> context = manager()->GetRequestContext(nullptr);
  EXPECT_TRUE(context->IsSame(manager()->GetRequestContext(nullptr)));
  EXPECT_TRUE(context->IsSharingWith(CefRequestContext::GetGlobalContext()));
}

class PerBrowserContextTest : public WindowRoadTest {
 protected:
  std::vector<const char*> Switches() const override {
    return {"--request-context-per-browser", "--cache-path=/tmp/tillora-cache"};
  }
};

TEST_F(PerBrowserContextTest, EachBrowserGetsItsOwnCache) {
  const std::string first = manager()->GetRequestContext(nullptr)->GetCachePath().ToString();
  const std::string second = manager()->GetRequestContext(nullptr)->GetCachePath().ToString();
  EXPECT_NE(first, second);
  for (const std::string& path : {first, second}) {
    const std::string prefix = "/tmp/tillora-cache";
    // Fatal because substr would throw if the path were shorter than the prefix.
    ASSERT_EQ(path.compare(0, prefix.size(), prefix), 0) << path;
    const std::string time = path.substr(prefix.size());
    // all_of is true for an empty range, so a path with nothing after the prefix has to be caught
    // here.
    EXPECT_FALSE(time.empty());
    EXPECT_TRUE(std::all_of(time.begin(), time.end(), [](unsigned char c) { return std::isdigit(c); })) << path;
  }
}

class SharedCacheContextTest : public WindowRoadTest {
 protected:
  std::vector<const char*> Switches() const override {
    return {"--request-context-per-browser", "--request-context-shared-cache", "--cache-path=/tmp/tillora-cache"};
  }
};

TEST_F(SharedCacheContextTest, EveryBrowserSharesTheCache) {
  CefRefPtr<CefRequestContext> first = manager()->GetRequestContext(nullptr);
  CefRefPtr<CefRequestContext> second = manager()->GetRequestContext(nullptr);
  // The contexts are separate objects; what they have in common is the cache path.
  EXPECT_FALSE(first->IsSame(second));
  EXPECT_EQ(first->GetCachePath().ToString(), "/tmp/tillora-cache");
  EXPECT_EQ(second->GetCachePath().ToString(), "/tmp/tillora-cache");
}

}  // namespace
}  // namespace window_road_test
