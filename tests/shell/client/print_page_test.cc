// A page of the local application prints to a network printer: the query
// goes from the page through the real renderer and the router to the print
// handler, the bytes reach the printer, and print_message comes back to the
// page.
#include <gtest/gtest.h>

#include "helper/client_app_renderer.h"
#include "include/cef_app.h"
#include "include/cef_request_context.h"
#include "include/test/cef_framework_testing.h"
#include "platform/framework/renderer/renderer_main.h"
#include "shell/client_handler_std.h"
#include "shell/main_message_loop_std.h"
#include "tests/services/print/fake_net_printer.h"
#include "tests/support/string_resource_handler.h"
#include "tests/support/wait_until.h"

namespace {

// The page defines its callback and sends the query while it loads. The callback joins its four
// arguments with blanks: token `n1`, text `print success`, scope `m` and ok `1` give the title `n1
// print success m 1`.
const char kPage[] = R"(<html><script>
function print_message(token, text, scope, ok) { document.title = token + ' ' + text + ' ' + scope + ' ' + ok; }
Printer({request: '{"Printer":{"netprintorder":[{"control":"QUJD","ip":"127.0.0.31","tokenid":"n1","messageScope":"m"}]}}'});
</script></html>)";

// Answers every page of the local application's origin.
class PageFactory : public CefSchemeHandlerFactory {
 public:
  CefRefPtr<CefResourceHandler> Create(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, const CefString&,
                                       CefRefPtr<CefRequest>) override {
    return new test_support::StringResourceHandler(kPage);
  }
  IMPLEMENT_REFCOUNTING(PageFactory);
};

// Holds the two things the test waits for: a title and the end of the browser.
class TitleRecorder : public client::ClientHandler::Delegate {
 public:
  std::vector<std::string> titles;
  bool closed = false;
  void OnBrowserCreated(CefRefPtr<CefBrowser>) override {}
  void OnBrowserClosing(CefRefPtr<CefBrowser>) override {}
  void OnBrowserClosed(CefRefPtr<CefBrowser>) override { closed = true; }
  void OnSetAddress(const std::string&) override {}
  void OnSetTitle(const std::string& title) override { titles.push_back(title); }
  void OnSetFullscreen(bool) override {}
  void OnAutoResize(const CefSize&) override {}
  void OnSetLoadingState(bool, bool, bool) override {}
  void OnSetDraggableRegions(const std::vector<CefDraggableRegion>&) override {}
};

TEST(PrintPageTest, ALocalPagePrintsToANetworkPrinterAndHearsTheOutcome) {
  test_support::FakeNetPrinter printer("127.0.0.31", {}, 9100);
  // In place before CefInitialize and the browser, so that the page runs with the application's
  // own ClientAppRenderer. The last line of the test takes it away again for whatever runs next in
  // this process.
  cef_testing::SetInProcessRenderer(
      [](int fd) { cef_internal::RunRendererProcess(fd, new client::ClientAppRenderer()); });
  client::MainMessageLoopStd loop;
  static const char* argv[] = {"client_handler_tests"};
  ASSERT_TRUE(CefInitialize(CefMainArgs(1, const_cast<char**>(argv)), CefSettings(), nullptr, nullptr));
  CefRegisterSchemeHandlerFactory("http", "127.0.0.1", new PageFactory());

  // The handler gets a plain pointer to the recorder, which therefore has to live until the
  // browser has reported its end.
  TitleRecorder recorder;
  CefRefPtr<client::ClientHandler> handler = new client::ClientHandlerStd(&recorder, "");
  CefRefPtr<CefBrowser> browser = CefBrowserHost::CreateBrowserSync(
      CefWindowInfo(), handler, "http://127.0.0.1:55239/print.html", CefBrowserSettings(), nullptr);
  ASSERT_TRUE(browser);
  EXPECT_TRUE(test_support::RunMainLoopUntil([&] { return !recorder.titles.empty(); }));
  // Comparing the whole list also shows that no second title has come up to this point.
  EXPECT_EQ(recorder.titles, std::vector<std::string>{"n1 print success m 1"});
  // The list is checked for being empty first, because the predicate may run before there is a
  // connection.
  EXPECT_TRUE(printer.WaitFor([](const auto& connections) {
    return !connections.empty() && connections[0].bytes.find("ABC") != std::string::npos;
  }));

  browser->GetHost()->CloseBrowser(true);
  // Closing goes on in the main loop, and CEF wants its browsers gone before CefShutdown, hence
  // the wait for OnBrowserClosed.
  EXPECT_TRUE(test_support::RunMainLoopUntil([&] { return recorder.closed; }));
  CefShutdown();
  cef_testing::SetInProcessRenderer(nullptr);
}

}  // namespace
