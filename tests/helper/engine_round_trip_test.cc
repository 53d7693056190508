// A page in the engine's real helper process reaches a browser-side handler
// through the message router and gets its answer.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>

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
    // The "pong:" prefix proves that the answer was made here and is not just the request sent
    // back.
    callback->Success("pong:" + request.ToString());
    return true;
  }
};

// Serves every request with one page and hands the router what it needs.
class Client : public CefClient, public CefDisplayHandler, public CefLifeSpanHandler, public CefRequestHandler {
 public:
  // The router exists by now although it is declared last, since member initializers run before
  // this body. It keeps a plain pointer to echo_, which is declared earlier and so is destroyed
  // later.
  explicit Client(std::string page) : page_(std::move(page)) { router_->AddHandler(&echo_, false); }

  CefRefPtr<CefDisplayHandler> GetDisplayHandler() override { return this; }
  CefRefPtr<CefLifeSpanHandler> GetLifeSpanHandler() override { return this; }
  CefRefPtr<CefRequestHandler> GetRequestHandler() override { return this; }

  bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser,
                                CefProcessId source,
                                CefRefPtr<CefProcessMessage> message) override {
    // Page queries arrive as process messages; without this forwarding the router would never see
    // them and the page would wait in vain.
    return router_->OnProcessMessageReceived(browser, source, message);
  }
  bool OnConsoleMessage(CefRefPtr<CefBrowser>, const CefString& message, const CefString&, int) override {
    // The console is the page's channel back to the test: RunPingPage waits for a line recorded
    // here.
    console.push_back(message.ToString());
    return true;
  }
  void OnAfterCreated(CefRefPtr<CefBrowser> created) override { browser = created; }
  void OnBeforeClose(CefRefPtr<CefBrowser> closing) override {
    // The router drops the browser's pending queries before the flag tells the waiting test that
    // the browser is closed.
    router_->OnBeforeClose(closing);
    closed = true;
  }
  bool OnBeforeBrowse(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, CefRefPtr<CefRequest>, bool) override {
    router_->OnBeforeBrowse(browser, frame);
    // False lets the navigation go ahead; the router has just been told, so it can cancel queries
    // of the page being left.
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

// With the handler's answer the page logs "answer pong:ping function". The last word is the type
// of GetHardID, so one line checks both the round trip and that this function exists in the page.
const char kPingPage[] =
    "<script>Printer({request: 'ping', onSuccess: function (r) {"
    " console.log('answer ' + r + ' ' + typeof GetHardID); }});</script>";

// Runs kPingPage in a browser whose renderer is the real helper process
// until the page has its answer, then calls `while_running`.
void RunPingPage(const std::function<void()>& while_running) {
  static const char* argv[] = {"tillora"};
  CefSettings settings;
  settings.browser_subprocess_path = TILLORA_HELPER_PATH;
  ASSERT_TRUE(CefInitialize(CefMainArgs(1, const_cast<char**>(argv)), settings, nullptr, nullptr));
  CefRefPtr<Client> client = new Client(kPingPage);
  CefBrowserHost::CreateBrowser(CefWindowInfo(), client, "http://tests/page.html", CefBrowserSettings(), nullptr);
  // A timeout is recorded without leaving the function, so the browser is still closed and the
  // framework shut down afterwards.
  EXPECT_TRUE(test_support::RunMainLoopUntil([&] { return client->Logged("answer pong:ping function"); }));
  while_running();
  // Creation is asynchronous: the browser is known only once OnAfterCreated has stored it.
  ASSERT_TRUE(client->browser);
  client->browser->GetHost()->CloseBrowser(true);
  // Closing is asynchronous too, and the framework must not be shut down while a browser is open,
  // so the loop runs until OnBeforeClose.
  EXPECT_TRUE(test_support::RunMainLoopUntil([&] { return client->closed; }));
  CefShutdown();
}

// A listening socket on an ephemeral loopback port, inheritable as the
// sockets of most libraries are.
int InheritableListener(sockaddr_in& address) {
  // No SOCK_CLOEXEC here: the descriptor would survive into a started program unless something
  // closes it, which is the case under test.
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  const int reuse = 1;
  setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof(reuse));
  // Zeroing leaves port 0, which lets the system choose a free one. getsockname then writes the
  // chosen port back into `address` for the caller to bind again.
  address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(address);
  if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || listen(listener, 4) != 0 ||
      getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    // A failed socket call ends here as well, since bind refuses the descriptor -1.
    close(listener);
    return -1;
  }
  return listener;
}

TEST(EngineRoundTripTest, APageQueryIsAnsweredThroughTheHelperProcess) {
  RunPingPage([] {});
}

// The application starts itself anew on its server's port once it has
// closed it: no renderer may keep the port.
TEST(EngineRoundTripTest, TheHelperHoldsNoneOfTheBrowserProcesssDescriptors) {
  sockaddr_in address;
  const int listener = InheritableListener(address);
  ASSERT_GE(listener, 0);
  RunPingPage([&] {
    // The helper is still running at this point. Had it inherited the listener, the port would
    // stay in listening use after this close, and the bind below would fail.
    close(listener);
    const int next = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int reuse = 1;
    // Address reuse rules out failures from old connections in their waiting time, so what is left
    // to fail on is a socket that still listens.
    setsockopt(next, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof(reuse));
    EXPECT_EQ(bind(next, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0) << std::strerror(errno);
    close(next);
  });
}

}  // namespace
