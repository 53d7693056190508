/*
 * Drives one browser per test by running the main loop until the recorder, filled by the handler's
 * delegate calls, shows the awaited state. Open must come before Evaluate, which needs the
 * browser's main frame.
 */
#include "tests/shell/client/client_page.h"

#include "include/cef_request_context.h"
#include "tests/support/page_answer.h"
#include "tests/support/wait_until.h"

namespace client_test {

void ClientPageTest::TearDown() {
  if (browser_) {
    browser_->GetHost()->CloseBrowser(true);
    EXPECT_TRUE(RunUntil([&] { return recorder_.closed; })) << "the browser did not close";
    browser_ = nullptr;
  }
  // The handler is reference-counted and may outlive the fixture, whose recorder it points to.
  if (handler_)
    handler_->DetachDelegate();
}

CefRefPtr<CefBrowser> ClientPageTest::Open(const std::string& url, const std::string& start_url,
                                           const CefWindowInfo& window_info) {
  handler_ = new ObservedClientHandler(&recorder_, start_url);
  browser_ = CefBrowserHost::CreateBrowserSync(window_info, handler_.get(), url, CefBrowserSettings(), nullptr);
  EXPECT_TRUE(browser_);
  EXPECT_TRUE(WaitForLoads(1)) << url;
  return browser_;
}

bool ClientPageTest::RunUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  return test_support::RunMainLoopUntil(done, timeout);
}

// Counts loads since the fixture began, not since this call: after Open, 2 waits for one more.
bool ClientPageTest::WaitForLoads(int count) {
  return RunUntil([&] { return recorder_.loads_started >= count && !recorder_.loading; });
}

std::string ClientPageTest::Evaluate(const std::string& expression) {
  const test_support::PageAnswer page_answer("answer ", expression);
  browser_->GetMainFrame()->ExecuteJavaScript(page_answer.script(), "", 0);
  std::string answer = "<no answer>";
  // Searches all recorded titles, since others may follow the answer before the next check. On
  // time-out the placeholder is returned and the test continues, marked failed.
  const bool answered = RunUntil([&] {
    for (const std::string& title : recorder_.titles) {
      if (std::optional<std::string> value = page_answer.ReadFrom(title)) {
        answer = *value;
        return true;
      }
    }
    return false;
  });
  EXPECT_TRUE(answered) << "the page gave no value for " << expression;
  return answer;
}

}  // namespace client_test
