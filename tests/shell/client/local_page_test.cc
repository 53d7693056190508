// Pages of the local application in the real renderer, with the client
// handler of the main window: what they get from the shell comes back into
// the page, which shows it in its title.
#include <gtest/gtest.h>

#include "helper/client_app_renderer.h"
#include "include/cef_app.h"
#include "include/cef_request_context.h"
#include "include/test/cef_framework_testing.h"
#include "platform/framework/renderer/renderer_main.h"
#include "shell/client_handler_std.h"
#include "shell/main_message_loop_std.h"
#include "tests/services/print/fake_net_printer.h"
#include "tests/shell/client/page_recorder.h"
#include "tests/support/wait_until.h"

namespace {

class LocalPageTest : public testing::Test {
 protected:
  void SetUp() override {
    cef_testing::SetInProcessRenderer(
        [](int fd) { cef_internal::RunRendererProcess(fd, new client::ClientAppRenderer()); });
    static const char* argv[] = {"client_handler_tests"};
    ASSERT_TRUE(CefInitialize(CefMainArgs(1, const_cast<char**>(argv)), CefSettings(), nullptr, nullptr));
  }

  void TearDown() override {
    if (browser_) {
      browser_->GetHost()->CloseBrowser(true);
      EXPECT_TRUE(test_support::RunMainLoopUntil([&] { return recorder_.closed; }));
      browser_ = nullptr;
    }
    CefShutdown();
    cef_testing::SetInProcessRenderer(nullptr);
  }

  // The first title `page` gives itself, or "" after the time-out.
  std::string TitleOf(const std::string& page) {
    CefRegisterSchemeHandlerFactory("http", "127.0.0.1", new client_test::PageFactory(page));
    CefRefPtr<client::ClientHandler> handler = new client::ClientHandlerStd(&recorder_, "");
    browser_ = CefBrowserHost::CreateBrowserSync(CefWindowInfo(), handler, "http://127.0.0.1:55239/page.html",
                                                 CefBrowserSettings(), nullptr);
    if (!browser_ || !test_support::RunMainLoopUntil([&] { return !recorder_.titles.empty(); }))
      return "";
    return recorder_.titles.front();
  }

  client::MainMessageLoopStd loop_;
  client_test::PageRecorder recorder_;
  CefRefPtr<CefBrowser> browser_;
};

TEST_F(LocalPageTest, APagePrintsToANetworkPrinterAndHearsTheOutcome) {
  test_support::FakeNetPrinter printer("127.0.0.31", {}, 9100);
  EXPECT_EQ(TitleOf(R"(<html><script>
function print_message(token, text, scope, ok) { document.title = token + ' ' + text + ' ' + scope + ' ' + ok; }
Printer({request: '{"Printer":{"netprintorder":[{"control":"QUJD","ip":"127.0.0.31","tokenid":"n1","messageScope":"m"}]}}'});
</script></html>)"),
            "n1 print success m 1");
  EXPECT_TRUE(printer.WaitFor([](const auto& connections) {
    return !connections.empty() && connections[0].bytes.find("ABC") != std::string::npos;
  }));
}

TEST_F(LocalPageTest, DialogsReturnAtOnceAsCancelled) {
  EXPECT_EQ(TitleOf(R"(<html><script>
document.title = [String(alert('a')), String(confirm('b')), String(prompt('c', 'd'))].join(' ');
</script></html>)"),
            "undefined false null");
}

}  // namespace
