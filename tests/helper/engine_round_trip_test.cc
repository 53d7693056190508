// A page in the engine's real helper process reaches a browser-side handler
// through the message router and gets its answer.
#include <gtest/gtest.h>

#include <cstring>

#include "include/cef_app.h"
#include "include/cef_client.h"
#include "include/cef_request_context.h"
#include "include/cef_resource_handler.h"
#include "include/wrapper/cef_message_router.h"
#include "tests/support/string_resource_handler.h"
#include "tests/support/wait_until.h"

namespace {


class EchoHandler : public CefMessageRouterBrowserSide::Handler {
 public:
  bool OnQuery(CefRefPtr<CefBrowser>,
               CefRefPtr<CefFrame>,
               int64_t,
               const CefString& request,
               bool,
               CefRefPtr<Callback> callback) override {
    callback->Success("pong:" + request.ToString());
    return true;
  }
};

// Serves every request with one page and hands the router what it needs.
class Client : public CefClient, public CefDisplayHandler, public CefLifeSpanHandler, public CefRequestHandler {
 public:
  explicit Client(std::string page) : page_(std::move(page)) { router_->AddHandler(&echo_, false); }

  CefRefPtr<CefDisplayHandler> GetDisplayHandler() override { return this; }
  CefRefPtr<CefLifeSpanHandler> GetLifeSpanHandler() override { return this; }
  CefRefPtr<CefRequestHandler> GetRequestHandler() override { return this; }

  bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser,
                                CefProcessId source,
                                CefRefPtr<CefProcessMessage> message) override {
    return router_->OnProcessMessageReceived(browser, source, message);
  }
  bool OnConsoleMessage(CefRefPtr<CefBrowser>, const CefString& message, const CefString&, int) override {
    console.push_back(message.ToString());
    return true;
  }
  void OnAfterCreated(CefRefPtr<CefBrowser> created) override { browser = created; }
  void OnBeforeClose(CefRefPtr<CefBrowser> closing) override {
    router_->OnBeforeClose(closing);
    closed = true;
  }
  bool OnBeforeBrowse(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, CefRefPtr<CefRequest>, bool) override {
    router_->OnBeforeBrowse(browser, frame);
    return false;
  }
  CefRefPtr<CefResourceHandler> GetResourceHandler(CefRefPtr<CefBrowser>,
                                                   CefRefPtr<CefFrame>,
                                                   CefRefPtr<CefRequest>) override {
    return new test_support::StringResourceHandler(page_);
  }
  void OnRenderProcessTerminated(CefRefPtr<CefBrowser> browser, cef_termination_status_t) override {
    router_->OnRenderProcessTerminated(browser);
  }

  bool Logged(const std::string& text) const {
    return std::find(console.begin(), console.end(), text) != console.end();
  }

  CefRefPtr<CefBrowser> browser;
  bool closed = false;
  std::vector<std::string> console;

 private:
  const std::string page_;
  EchoHandler echo_;
  CefRefPtr<CefMessageRouterBrowserSide> router_ = CefMessageRouterBrowserSide::Create(CefMessageRouterConfig());

  IMPLEMENT_REFCOUNTING(Client);
};

TEST(EngineRoundTripTest, APageQueryIsAnsweredThroughTheHelperProcess) {
  static const char* argv[] = {"tillora"};
  CefSettings settings;
  settings.browser_subprocess_path = TILLORA_HELPER_PATH;
  ASSERT_TRUE(CefInitialize(CefMainArgs(1, const_cast<char**>(argv)), settings, nullptr, nullptr));
  CefRefPtr<Client> client = new Client(
      "<script>Printer({request: 'ping', onSuccess: function (r) {"
      " console.log('answer ' + r + ' ' + typeof GetHardID); }});</script>");
  CefBrowserHost::CreateBrowser(CefWindowInfo(), client, "http://tests/page.html", CefBrowserSettings(), nullptr);
  EXPECT_TRUE(test_support::RunMainLoopUntil([&] { return client->Logged("answer pong:ping function"); }));
  ASSERT_TRUE(client->browser);
  client->browser->GetHost()->CloseBrowser(true);
  EXPECT_TRUE(test_support::RunMainLoopUntil([&] { return client->closed; }));
  CefShutdown();
}

}  // namespace
