// The shell's client handler serving real browsers: the framework over WebKit
// with the helper in every web process, started under the application's main
// context (its settings, its data folder in a temporary XDG_DATA_HOME, its
// root-window manager), the main loop, and what the handler tells its window
// about the pages. The test's thread is the UI thread; waits run the main
// loop.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <memory>

#include "include/cef_scheme.h"
#include "shell/client_handler.h"
#include "tests/shell/support/application_context.h"
#include "tests/support/string_resource_handler.h"

namespace client_test {

// What a client handler tells its window about its browser's pages.
class PageRecorder : public client::ClientHandler::Delegate {
 public:
  std::vector<std::string> addresses;
  std::vector<std::string> titles;
  int loads_started = 0;
  bool loading = false;
  bool closed = false;

  void OnBrowserCreated(CefRefPtr<CefBrowser>) override {}
  void OnBrowserClosing(CefRefPtr<CefBrowser>) override {}
  void OnBrowserClosed(CefRefPtr<CefBrowser>) override { closed = true; }
  void OnSetAddress(const std::string& url) override { addresses.push_back(url); }
  void OnSetTitle(const std::string& title) override { titles.push_back(title); }
  void OnSetFullscreen(bool) override {}
  void OnAutoResize(const CefSize&) override {}
  void OnSetLoadingState(bool is_loading, bool, bool) override {
    loads_started += is_loading && !loading;
    loading = is_loading;
  }
  void OnSetDraggableRegions(const std::vector<CefDraggableRegion>&) override {}
};

// The shell's client handler with the framework callbacks that tests wait
// for marked as they pass: every decision is still the handler's own.
class ObservedClientHandler : public client::ClientHandler {
 public:
  ObservedClientHandler(Delegate* delegate, const std::string& start_url) : ClientHandler(delegate, false, start_url) {}

  // The key events the handler left to the page, as "<type> <key>".
  std::vector<std::string> keys_passed_on;
  int renderer_ends = 0;

  bool OnKeyEvent(CefRefPtr<CefBrowser>, const CefKeyEvent& event, CefEventHandle) override {
    keys_passed_on.push_back(std::to_string(event.type) + " " + std::to_string(event.windows_key_code));
    return false;
  }
  void OnRenderProcessTerminated(CefRefPtr<CefBrowser> browser, cef_termination_status_t status) override {
    ClientHandler::OnRenderProcessTerminated(browser, status);
    ++renderer_ends;
  }

 private:
  IMPLEMENT_REFCOUNTING(ObservedClientHandler);
};

// Answers every request of its scheme and domain with one fixed page.
class PageFactory : public CefSchemeHandlerFactory {
 public:
  explicit PageFactory(std::string page) : page_(std::move(page)) {}
  CefRefPtr<CefResourceHandler> Create(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, const CefString&,
                                       CefRefPtr<CefRequest>) override {
    return new test_support::StringResourceHandler(page_);
  }

 private:
  const std::string page_;
  IMPLEMENT_REFCOUNTING(PageFactory);
};

class ClientPageTest : public testing::Test {
 protected:
  explicit ClientPageTest(const std::vector<std::string>& switches = {}) : application_(switches) {}
  void SetUp() override { ASSERT_TRUE(application_.initialized()); }
  // Closes the browser.
  void TearDown() override;

  // A browser on `url` served by a handler whose start URL is `start_url`,
  // made as `window_info` says, once its first load has ended.
  CefRefPtr<CefBrowser> Open(const std::string& url, const std::string& start_url = std::string(),
                             const CefWindowInfo& window_info = CefWindowInfo());
  // Runs the main loop until `done`; false after the time-out.
  static bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(20));
  // Waits until `count` loads have started and the browser is idle again.
  bool WaitForLoads(int count);
  // The value of `expression` in the main frame, as String(value) gives it,
  // through the page's title (percent-encoded there: a title loses its line
  // breaks).
  std::string Evaluate(const std::string& expression);

  shell_test::ApplicationContext application_;
  PageRecorder recorder_;
  CefRefPtr<ObservedClientHandler> handler_;
  CefRefPtr<CefBrowser> browser_;
};

}  // namespace client_test
