/*
 * Runs a windowless browser over a real window and takes it down again. Open turns the main loop
 * until the recorder has seen the title "ready". TearDown turns it until the browser window is
 * gone, which the recorder brings about by resetting it through its owner pointer.
 */
#include "tests/osr/osr_window_fixture.h"

#include <algorithm>

#include "tests/support/wait_until.h"

namespace osr_test {

bool Recorder::Saw(const std::string& title) const {
  return std::find(titles.begin(), titles.end(), title) != titles.end();
}

void OsrWindowTest::SetUp() {
  ASSERT_TRUE(engine_.initialized());
  recorder_.owner = &browser_window_;
}

void OsrWindowTest::TearDown() {
  if (recorder_.browser) {
    recorder_.browser->GetHost()->CloseBrowser(true);
    // The destruction arrives through the main loop, so the parent window stays open until then or
    // ten seconds pass.
    test_support::RunMainLoopUntil([&] { return !browser_window_; }, std::chrono::seconds(10));
  }
  recorder_.browser = nullptr;
  if (window_)
    window_->close();
}

void OsrWindowTest::Open(const std::string& path, unsigned style, const std::function<void()>& before_browser) {
  window_ = new platform::desktop::Window(platform::desktop::Rect{{100, 300}, {400, 300}}, style);
  window_->makeKeyAndOrderFront();
  browser_window_ =
      std::make_unique<client::BrowserWindowOsrMac>(&recorder_, http_.Url(path), client::OsrRenderer::Settings());
  browser_window_->CreateBrowser(window_->contentView(), CefRect(0, 0, 400, 300), CefBrowserSettings(), nullptr);
  before_browser();
  ASSERT_TRUE(test_support::RunMainLoopUntil([&] { return recorder_.Saw("ready"); }));
}

}  // namespace osr_test
