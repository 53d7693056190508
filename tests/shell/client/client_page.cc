#include "tests/shell/client/client_page.h"

#include "include/cef_request_context.h"
#include "platform/text/url.h"
#include "tests/support/wait_until.h"

namespace client_test {

void ClientPageTest::TearDown() {
  if (browser_) {
    browser_->GetHost()->CloseBrowser(true);
    EXPECT_TRUE(RunUntil([&] { return recorder_.closed; })) << "the browser did not close";
    browser_ = nullptr;
  }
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

bool ClientPageTest::WaitForLoads(int count) {
  return RunUntil([&] { return recorder_.loads_started >= count && !recorder_.loading; });
}

std::string ClientPageTest::Evaluate(const std::string& expression) {
  static int serial = 0;
  // The tag ends in no space: the page strips a title's trailing white
  // space, which would leave an empty answer without its whole tag.
  const std::string tag = "answer " + std::to_string(++serial) + ":";
  browser_->GetMainFrame()->ExecuteJavaScript(
      "document.title = '" + tag + "' + encodeURIComponent(String(" + expression + "));", "", 0);
  std::string answer = "<no answer>";
  const bool answered = RunUntil([&] {
    for (const std::string& title : recorder_.titles) {
      if (title.compare(0, tag.size(), tag) == 0) {
        answer = platform::url::PercentDecode(title.substr(tag.size()));
        return true;
      }
    }
    return false;
  });
  EXPECT_TRUE(answered) << "the page gave no value for " << expression;
  return answer;
}

}  // namespace client_test
