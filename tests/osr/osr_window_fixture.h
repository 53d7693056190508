// A windowless browser window over the content of a real window on the
// test's display, showing a page of the test's own server.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "osr/browser_window_osr_mac.h"
#include "platform/desktop/window.h"
#include "shell/main_message_loop_std.h"
#include "tests/support/engine_scope.h"
#include "tests/support/http_fixture.h"

namespace osr_test {

// What the browser window tells its root window: its browser, and the
// titles the page has shown, in order.
class Recorder : public client::BrowserWindow::Delegate {
 public:
  void OnBrowserCreated(CefRefPtr<CefBrowser> created) override { browser = created; }
  void OnBrowserWindowDestroyed() override { owner->reset(); }
  void OnSetAddress(const std::string&) override {}
  void OnSetTitle(const std::string& title) override { titles.push_back(title); }
  void OnSetFullscreen(bool) override {}
  void OnAutoResize(const CefSize&) override {}
  void OnSetLoadingState(bool, bool, bool) override {}
  void OnSetDraggableRegions(const std::vector<CefDraggableRegion>&) override {}

  bool Saw(const std::string& title) const;
  // The page's title now; empty before it has one.
  std::string title() const { return titles.empty() ? std::string() : titles.back(); }

  std::unique_ptr<client::BrowserWindowOsrMac>* owner = nullptr;
  CefRefPtr<CefBrowser> browser;
  std::vector<std::string> titles;
};

class OsrWindowTest : public testing::Test {
 protected:
  void SetUp() override;
  // Closes the browser, then the window.
  void TearDown() override;

  // Shows the server's `path` in a 400x300 window at (100, 300) of `style`
  // (a titled one takes the keyboard) and waits for the page's title to be
  // "ready"; `before_browser` runs once the view is there and before its
  // browser is.
  void Open(const std::string& path, unsigned style, const std::function<void()>& before_browser = [] {});

  test_support::EngineScope engine_;
  client::MainMessageLoopStd loop_;
  test_support::HttpFixture http_;
  Recorder recorder_;
  CefRefPtr<platform::desktop::Window> window_;
  std::unique_ptr<client::BrowserWindowOsrMac> browser_window_;
};

}  // namespace osr_test
