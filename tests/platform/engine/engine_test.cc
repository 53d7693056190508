// Browsers over WebKit: loads and their callbacks, frames, page events and
// the renderer's end, through real pages in real web processes.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <thread>

#include "include/cef_client.h"
#include "include/cef_request_context.h"
#include "include/test/cef_framework_testing.h"
#include "include/wrapper/cef_closure_task.h"
#include "tests/services/websocket/test_certificates.h"
#include "tests/support/child_processes.h"
#include "tests/support/engine_scope.h"
#include "tests/support/http_fixture.h"
#include "tests/support/recording_client.h"
#include "tests/support/string_resource_handler.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"

namespace {

using test_support::HttpFixture;
using test_support::MainFrameLoadEvents;
using test_support::RunMainLoopUntil;
using Events = std::vector<std::string>;

// Takes a request and never answers it.
class HangingResourceHandler : public CefResourceHandler {
 public:
  // Returning true takes the request on, but the callback that would announce the headers is
  // dropped, so the load stays pending until something cancels it. That is what lets a test
  // overtake or stop a navigation while it is still under way.
  bool ProcessRequest(CefRefPtr<CefRequest>, CefRefPtr<CefCallback>) override { return true; }
  void GetResponseHeaders(CefRefPtr<CefResponse>, int64_t&, CefString&) override {}
  // No bytes together with false mean the end of the body, so a read that did get here would
  // finish with nothing instead of waiting.
  bool ReadResponse(void*, int, int& read, CefRefPtr<CefCallback>) override {
    read = 0;
    return false;
  }
  void Cancel() override {}
  IMPLEMENT_REFCOUNTING(HangingResourceHandler);
};

// Upper-cases the text between tags.
class UpperCaseFilter : public CefResponseFilter {
 public:
  bool InitFilter() override { return true; }
  // Handles as many bytes as fit both buffers and reports the same count as read and written,
  // because upper-casing keeps the length. With 10 bytes in and room for 4 it consumes 4, and the
  // caller has to offer the other 6 again.
  cef_response_filter_status_t Filter(void* in, size_t in_size, size_t& in_read, void* out, size_t out_size,
                                      size_t& written) override {
    const size_t n = std::min(in_size, out_size);
    for (size_t i = 0; i < n; ++i) {
      const char c = static_cast<char*>(in)[i];
      // The state changes before the character is copied, so both angle brackets pass through as
      // they are: "<b>a</b>" becomes "<b>A</b>". It lives in a member so that a tag split between
      // two calls is still seen as a tag.
      in_tag_ = c == '<' ? true : c == '>' ? false : in_tag_;
      static_cast<char*>(out)[i] = in_tag_ ? c : static_cast<char>(toupper(c));
    }
    in_read = written = n;
    // Only an empty input is taken as the end of the body. A call that consumed all it was given
    // still asks for more.
    return in_size == 0 ? RESPONSE_FILTER_DONE : RESPONSE_FILTER_NEED_MORE_DATA;
  }

 private:
  bool in_tag_ = false;
  IMPLEMENT_REFCOUNTING(UpperCaseFilter);
};

// Puts the requested address into the page's title, so one title event shows both that the factory
// answered and which URL reached it.
class StringSchemeFactory : public CefSchemeHandlerFactory {
 public:
  CefRefPtr<CefResourceHandler> Create(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, const CefString&,
                                       CefRefPtr<CefRequest> request) override {
    return new test_support::StringResourceHandler("<title>scheme " + request->GetURL().ToString() + "</title>");
  }
  IMPLEMENT_REFCOUNTING(StringSchemeFactory);
};

// An https server with the identity it is given, answering every request
// with one page titled "secure".
class TlsServer {
 public:
  // Binding with port 0 lets the kernel choose a free port, which getsockname then reads back for
  // Url(). The socket is listening before the constructor returns, so a client may connect at once
  // and waits in the backlog until Serve() accepts it.
  explicit TlsServer(const websocket_test::KeyPair& identity) : context_(SSL_CTX_new(TLS_server_method())) {
    SSL_CTX_use_certificate_chain_file(context_, identity.certificate_file.c_str());
    SSL_CTX_use_PrivateKey_file(context_, identity.key_file.c_str(), SSL_FILETYPE_PEM);
    // Close-on-exec keeps the listener out of the programs the engine starts. A process that
    // inherited it would hold the port open after this object is gone.
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    listen(listener_, 8);
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    // Started last, because Serve() uses the context and the listener from its first step.
    thread_ = std::thread([this] { Serve(); });
  }
  // The order matters. The shutdown makes a blocked accept() fail, which ends Serve(); the
  // descriptor is closed only after the join, so the thread can't call accept() on a number that
  // has been given to another file. The context is freed once no connection can be made from it.
  ~TlsServer() {
    shutdown(listener_, SHUT_RDWR);
    thread_.join();
    close(listener_);
    SSL_CTX_free(context_);
  }
  std::string Url() const { return "https://127.0.0.1:" + std::to_string(port_) + "/"; }

 private:
  void Serve() {
    for (;;) {
      // Connections are served one after another on this thread, so a second client waits until
      // the first is answered or dropped.
      const int client = accept(listener_, nullptr, nullptr);
      // An accept error is the loop's only way out, and the destructor causes one on purpose.
      if (client < 0)
        return;
      // A client that stops talking does not hold the server up.
      const timeval timeout{5, 0};
      setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
      SSL* tls = SSL_new(context_);
      SSL_set_fd(tls, client);
      // The handshake fails when the client turns the certificate down, goes away or stays silent
      // past the timeout. There is nobody to answer then, and the connection is only cleaned up.
      if (SSL_accept(tls) == 1)
        Answer(tls);
      SSL_free(tls);
      // SSL_set_fd leaves the descriptor with the caller, so SSL_free does not close it.
      close(client);
    }
  }

  // Collects input until the blank line that ends the headers, however many reads that takes, and
  // never looks at what was asked. A request body would not be read, so this suits plain page
  // loads.
  static void Answer(SSL* tls) {
    std::string request;
    char buffer[4096];
    while (request.find("\r\n\r\n") == std::string::npos) {
      // Zero or less covers a closed connection, an error and the receive timeout alike; the
      // request is then given up without an answer.
      const int got = SSL_read(tls, buffer, sizeof(buffer));
      if (got <= 0)
        return;
      request.append(buffer, got);
    }
    const std::string page = "<title>secure</title>";
    // The length is counted from the page, 21 bytes here, so the text can change freely. Closing
    // the connection is announced because Serve() takes one request from each.
    const std::string answer = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                               std::to_string(page.size()) + "\r\nConnection: close\r\n\r\n" + page;
    SSL_write(tls, answer.data(), static_cast<int>(answer.size()));
    SSL_shutdown(tls);
  }

  SSL_CTX* context_;
  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
};

// The fixture is destroyed on return and its port with it, so a connection made right afterwards
// is refused. Nothing reserves the number, so use it soon.
int ClosedPort() {
  HttpFixture gone;
  return gone.port();
}

// googletest builds a new fixture for each test, so each one gets its own engine. Members are
// destroyed in reverse order; with the engine declared first, the client and the server go while
// it is still there.
class EngineTest : public testing::Test {
 protected:
  // A fatal failure here makes googletest skip the test's body, so no test runs against an engine
  // that did not start.
  void SetUp() override { ASSERT_TRUE(engine_.initialized()); }

  test_support::EngineScope engine_;
  CefRefPtr<test_support::RecordingClient> client_ = new test_support::RecordingClient();
  HttpFixture http_;
};

TEST_F(EngineTest, AGoodLoadRunsTheCallbacksInOrder) {
  http_.Set("/index.html", {200, "text/html", "<html><title>Till</title></html>"});
  CefRefPtr<CefBrowser> browser = client_->Open(http_.Url("/index.html"));
  ASSERT_TRUE(client_->WaitFor("idle"));
  Events events = MainFrameLoadEvents(client_->events);
  // The title arrives at no fixed place among the load callbacks. It is taken out before the exact
  // comparison and waited for on its own below.
  events.erase(std::remove(events.begin(), events.end(), "title Till"), events.end());
  EXPECT_EQ(events, (Events{"created", "main address " + http_.Url("/index.html"), "loading", "main start",
                            "main end 200", "idle"}));
  EXPECT_TRUE(client_->WaitFor("title Till"));
  EXPECT_EQ(browser->GetMainFrame()->GetURL().ToString(), http_.Url("/index.html"));
  EXPECT_GE(browser->GetIdentifier(), 1);
  // The page came through the framework's request handling.
  ASSERT_FALSE(client_->ResourceRequests().empty());
  EXPECT_EQ(client_->ResourceRequests().front()->GetURL().ToString(), http_.Url("/index.html"));
}

// An HTTP status is an answer, even 404, so that load ends normally with its status. Only a load
// that gets no answer at all is an error, here -102 for the refused connection.
TEST_F(EngineTest, NotFoundIsALoadAndARefusedConnectionAnError) {
  CefRefPtr<CefBrowser> browser = client_->Open(http_.Url("/missing"));
  ASSERT_TRUE(client_->WaitFor("idle"));
  EXPECT_TRUE(client_->Saw("main end 404"));

  // The first load has already left an "idle" in the log. Without emptying it, the next wait could
  // be met by that old event before the new load has ended.
  client_->Clear();
  const std::string refused = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/";
  browser->GetMainFrame()->LoadURL(refused);
  ASSERT_TRUE(client_->WaitFor("idle"));
  EXPECT_TRUE(client_->Saw("main error -102 " + refused));
  EXPECT_FALSE(client_->Saw("main end 200"));
}

TEST_F(EngineTest, SchemeAndResourceHandlersAnswerInPlaceOfTheNetworkAndPagesKeepTheirOrigin) {
  CefRegisterSchemeHandlerFactory("client", "tests", new StringSchemeFactory());
  CefRefPtr<CefBrowser> browser = client_->Open("client://tests/handler.html");
  ASSERT_TRUE(client_->WaitFor("title scheme client://tests/handler.html"));
  EXPECT_EQ(client_->Evaluate("location.origin"), "client://tests");

  client_->Clear();
  // This answers whatever address is asked for, so the page below needs no host that exists.
  client_->resources = [](CefRefPtr<CefRequest>) {
    return new test_support::StringResourceHandler("<title>from handler</title>");
  };
  // The filter sits behind the handler: "from handler" comes out as "FROM HANDLER", while the
  // title tags keep their case and still work as tags.
  client_->filter = new UpperCaseFilter();
  browser->GetMainFrame()->LoadURL("http://tests/never-fetched");
  ASSERT_TRUE(client_->WaitFor("title FROM HANDLER"));
  EXPECT_TRUE(client_->Saw("main end 200"));
  client_->filter = nullptr;
  // The page's origin follows the address that was asked for, although a handler supplied the
  // content.
  EXPECT_EQ(client_->Evaluate("location.origin"), "http://tests");
  EXPECT_TRUE(http_.Requests().empty());
}

TEST_F(EngineTest, ANewerNavigationAbortsTheOlderOne) {
  client_->resources = [](CefRefPtr<CefRequest> request) -> CefRefPtr<CefResourceHandler> {
    // Only addresses with "first" in them hang, so the second navigation can finish while the
    // first is still waiting.
    if (request->GetURL().ToString().find("first") != std::string::npos)
      return new HangingResourceHandler();
    return new test_support::StringResourceHandler("<p>second</p>");
  };
  CefRefPtr<CefBrowser> browser = client_->Open("http://a.test/first");
  // The first navigation has to be under way before the second is made, or there would be nothing
  // to abort and no error to report.
  ASSERT_TRUE(client_->WaitFor("loading"));
  browser->GetMainFrame()->LoadURL("http://a.test/second");
  ASSERT_TRUE(client_->WaitFor("main end 200"));
  // The older load ends with -3, the code for an aborted load, and under its own address, not that
  // of the load which replaced it.
  EXPECT_TRUE(client_->Saw("main error -3 http://a.test/first"));
  EXPECT_EQ(browser->GetMainFrame()->GetURL().ToString(), "http://a.test/second");

  client_->Clear();
  browser->GetMainFrame()->LoadURL("http://a.test/first");
  ASSERT_TRUE(client_->WaitFor("loading"));
  // Stopping by hand ends the hanging load with the same code as being overtaken, and the browser
  // then goes idle.
  browser->StopLoad();
  ASSERT_TRUE(client_->WaitFor("idle"));
  EXPECT_TRUE(client_->Saw("main error -3 http://a.test/first"));
}

TEST_F(EngineTest, SubframesAreReportedWithTheirIdentifiersParentsAndAddresses) {
  http_.Set("/inner.html", {200, "text/html", "<p>inner</p>"});
  http_.Set("/child.html", {200, "text/html", "<iframe name=inner src=\"" + http_.Url("/inner.html") + "\"></iframe>"});
  http_.Set("/parent.html", {200, "text/html",
                             "<iframe id=child name=child src=\"" + http_.Url("/child.html") + "\"></iframe>"});
  CefRefPtr<CefBrowser> browser = client_->Open(http_.Url("/parent.html"));
  ASSERT_TRUE(client_->WaitFor("idle"));
  // The browser process may hear of the frames a little after the load has ended, so the count is
  // waited for: the parent page, the child and the one inside it make three.
  ASSERT_TRUE(RunMainLoopUntil([&] { return browser->GetFrameCount() == 3; }));
  std::vector<int64_t> ids;
  browser->GetFrameIdentifiers(ids);
  CefRefPtr<CefFrame> main = browser->GetMainFrame();
  CefRefPtr<CefFrame> child, inner;
  // The identifiers are not assumed to come in any order, so the frames are told apart by the
  // names their elements give them.
  for (int64_t id : ids) {
    CefRefPtr<CefFrame> frame = browser->GetFrame(id);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->GetIdentifier(), id);
    if (frame->GetName() == "child")
      child = frame;
    if (frame->GetName() == "inner")
      inner = frame;
  }
  // Stops the test here when a name was not found, since the lines below go through both pointers.
  ASSERT_TRUE(child && inner);
  EXPECT_TRUE(main->IsMain());
  EXPECT_FALSE(child->IsMain());
  EXPECT_EQ(child->GetParent()->GetIdentifier(), main->GetIdentifier());
  EXPECT_EQ(inner->GetParent()->GetIdentifier(), child->GetIdentifier());
  EXPECT_EQ(child->GetURL().ToString(), http_.Url("/child.html"));
  EXPECT_EQ(inner->GetURL().ToString(), http_.Url("/inner.html"));
  EXPECT_NE(main->GetIdentifier(), child->GetIdentifier());

  // The frames go with their element, and come back under a new document
  // of the main frame, which keeps its identifier.
  const int64_t main_id = main->GetIdentifier();
  // Removing the child's element takes the frame nested in it along, so the count falls from 3 to
  // 1 and not to 2.
  main->ExecuteJavaScript("document.getElementById('child').remove();", "", 0);
  ASSERT_TRUE(RunMainLoopUntil([&] { return browser->GetFrameCount() == 1; }));
  // The reference kept here outlives the frame itself; IsValid() is how a holder finds out.
  EXPECT_FALSE(child->IsValid());
  // The child page is now the main document. It holds a single iframe, which makes two frames with
  // the main one.
  browser->GetMainFrame()->LoadURL(http_.Url("/child.html"));
  ASSERT_TRUE(RunMainLoopUntil([&] { return browser->GetFrameCount() == 2; }));
  EXPECT_EQ(browser->GetMainFrame()->GetIdentifier(), main_id);
}

TEST_F(EngineTest, ConsoleMessagesAndDialogsReachTheirHandlersAndDialogsAnswerLater) {
  http_.Set("/", {200, "text/html", "<p>page</p><script>console.log('from ' + 'page')</script>"});
  CefRefPtr<CefBrowser> browser = client_->Open(http_.Url("/"));
  ASSERT_TRUE(client_->WaitFor("idle"));
  ASSERT_TRUE(client_->WaitFor("console from page:1"));
  browser->GetMainFrame()->ExecuteJavaScript("\nconsole.log('hi ' + 7);", http_.Url("/script.js"), 1);
  ASSERT_TRUE(client_->WaitFor("console hi 7:2"));

  // A handler that keeps the callback answers whenever it likes, from any
  // thread; the page waits for it.
  std::vector<CefRefPtr<CefJSDialogCallback>> kept;
  // Returning true promises an answer later, so the page's script stays blocked until the kept
  // callback is continued. The function refers to the local vector and is replaced before the test
  // ends.
  client_->dialogs = [&](cef_jsdialog_type_t, const std::string&, CefRefPtr<CefJSDialogCallback> callback) {
    kept.push_back(callback);
    return true;
  };
  // The three dialogs come strictly one after another, since each call blocks the script until it
  // is answered. The last callback kept is therefore always the one on show. The title joins the
  // results: true from confirm, the typed text from prompt and undefined from alert.
  browser->GetMainFrame()->ExecuteJavaScript(
      "document.title = 'answers ' + confirm('sure?') + ' ' + prompt('name?', 'Li') + ' ' + String(alert('done'));",
      "", 0);
  const std::string origin = http_.Url("");
  ASSERT_TRUE(client_->WaitFor("dialog 1 sure? [] " + origin));
  // The join means that Continue() has returned before the test waits for the next dialog, so the
  // two threads never use the vector at the same time.
  std::thread([callback = kept.back()] { callback->Continue(true, ""); }).join();
  ASSERT_TRUE(client_->WaitFor("dialog 2 name? [Li] " + origin));
  kept.back()->Continue(true, "王");
  ASSERT_TRUE(client_->WaitFor("dialog 0 done [] " + origin));
  // An alert has no result, but it blocks the script too and needs its answer before the title can
  // be set.
  kept.back()->Continue(true, "");
  ASSERT_TRUE(client_->WaitFor("title answers true 王 undefined"));

  // Unhandled, and dropped without an answer, a dialog ends as cancelled.
  client_->dialogs = nullptr;
  // A cancelled confirm gives false and a cancelled prompt gives null. Joining an array turns null
  // into nothing, which leaves "false,".
  EXPECT_EQ(client_->Evaluate("[confirm('a'), prompt('b', 'c')].join()"), "false,");
  // Here the handler claims the dialog and then lets the callback go unanswered. Losing the last
  // reference has to count as a cancel, or the page would wait for ever.
  client_->dialogs = [](cef_jsdialog_type_t, const std::string&, CefRefPtr<CefJSDialogCallback>) { return true; };
  EXPECT_EQ(client_->Evaluate("[confirm('a'), prompt('b', 'c')].join()"), "false,");
}

TEST_F(EngineTest, PopupsAskTheClientAndLiveAsBrowsersOfTheirOwn) {
  http_.Set("/", {200, "text/html", "<a id=link target=_blank href=popup.html>open</a>"});
  http_.Set("/popup.html", {200, "text/html", "<title>popup</title>"});
  CefRefPtr<CefBrowser> opener = client_->Open(http_.Url("/"));
  ASSERT_TRUE(client_->WaitFor("idle"));
  // A declined window.open() returns null to the script. In the events below, the two spaces in a
  // row stand around the target name, which is empty.
  EXPECT_EQ(client_->Evaluate("window.open('" + http_.Url("/popup.html") + "', 'pos') === null"), "true");
  // WebKit tells the target frame's name of neither.
  EXPECT_TRUE(client_->Saw("popup " + http_.Url("/popup.html") + "  " + std::to_string(WOD_NEW_POPUP)));
  opener->GetMainFrame()->ExecuteJavaScript("document.getElementById('link').click();", "", 0);
  // The click runs in the page some time after the call returns, so its event is waited for. A
  // link with target=_blank asks for a foreground tab, where window.open() asks for a popup.
  EXPECT_TRUE(client_->WaitFor("popup " + http_.Url("/popup.html") + "  " + std::to_string(WOD_NEW_FOREGROUND_TAB)));
  EXPECT_EQ(cef_testing::LiveBrowserCount(), 1u) << "the declined popup made no browser";

  client_->allow_popups = true;
  opener->GetMainFrame()->ExecuteJavaScript("window.open('" + http_.Url("/popup.html") + "', 'pos');", "", 0);
  // The client lists browsers as they are made, so the opener is at index 0 and the popup at 1.
  ASSERT_TRUE(RunMainLoopUntil([&] { return client_->browsers.size() == 2; }));
  CefRefPtr<CefBrowser> popup = client_->browsers[1];
  EXPECT_TRUE(popup->IsPopup());
  EXPECT_NE(popup->GetIdentifier(), opener->GetIdentifier());
  ASSERT_TRUE(client_->WaitFor("title popup"));
  EXPECT_EQ(popup->GetMainFrame()->GetURL().ToString(), http_.Url("/popup.html"));

  // The popup's own window.close() closes it, as the client allows.
  popup->GetMainFrame()->ExecuteJavaScript("window.close();", "", 0);
  ASSERT_TRUE(client_->WaitFor("closed " + std::to_string(popup->GetIdentifier())));
  // Closing the popup leaves the opener alive, although this test still holds a reference to the
  // popup.
  EXPECT_EQ(cef_testing::LiveBrowserCount(), 1u);
}

TEST_F(EngineTest, ScriptsFromAnyThreadRunInOrderInTheFrameTheyName) {
  http_.Set("/child.html", {200, "text/html", "<p>child</p>"});
  http_.Set("/", {200, "text/html", "<iframe src=\"" + http_.Url("/child.html") + "\"></iframe>"});
  CefRefPtr<CefBrowser> browser = client_->Open(http_.Url("/"));
  ASSERT_TRUE(RunMainLoopUntil([&] { return browser->GetFrameCount() == 2; }));
  std::vector<int64_t> ids;
  browser->GetFrameIdentifiers(ids);
  // The two identifiers may come in either order; whichever is not the main frame's is the
  // child's.
  CefRefPtr<CefFrame> child = browser->GetFrame(ids[0] == browser->GetMainFrame()->GetIdentifier() ? ids[1] : ids[0]);
  // Has to come before the worker starts. Scripts run in the order they were sent, so each push
  // then finds the array.
  browser->GetMainFrame()->ExecuteJavaScript("window.steps = [];", "", 0);
  std::thread worker([browser] {
    for (int i = 0; i < 20; ++i)
      browser->GetMainFrame()->ExecuteJavaScript("steps.push(" + std::to_string(i) + ");", "", 0);
  });
  // Joining first puts the child's script behind all twenty of the worker's, which is what makes
  // the expected order certain.
  worker.join();
  // The path shows which frame ran the script: run in the main frame, it would give "/" instead.
  // Reaching the parent's array works because both pages share an origin.
  child->ExecuteJavaScript("parent.steps.push(location.pathname);", "", 0);
  EXPECT_EQ(client_->Evaluate("steps.join()"), "0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,/child.html");
}

TEST_F(EngineTest, ARendererCrashIsReportedAndCloseEndsTheBrowser) {
  http_.Set("/", {200, "text/html", "<p>page</p>"});
  CefRefPtr<CefBrowser> browser = client_->Open(http_.Url("/"));
  ASSERT_TRUE(client_->WaitFor("idle"));
  const int identifier = browser->GetIdentifier();
  const int64_t main_frame = browser->GetMainFrame()->GetIdentifier();
  test_support::KillWebProcesses();
  ASSERT_TRUE(client_->WaitFor("renderer gone " + std::to_string(TS_PROCESS_CRASHED)));
  // The address is known on the browser's side and can still be read with no renderer behind the
  // page.
  EXPECT_EQ(browser->GetMainFrame()->GetURL().ToString(), http_.Url("/"));

  // A new web process takes the page on, under the same identifiers.
  client_->Clear();
  browser->GetMainFrame()->LoadURL(http_.Url("/"));
  ASSERT_TRUE(client_->WaitFor("main end 200"));
  EXPECT_EQ(client_->Evaluate("1 + 1"), "2");
  EXPECT_EQ(browser->GetIdentifier(), identifier);
  EXPECT_EQ(browser->GetMainFrame()->GetIdentifier(), main_frame);

  // Passing false asks for an ordinary close, in which the client has its say; that is the "do
  // close" expected just before the end.
  browser->GetHost()->CloseBrowser(false);
  ASSERT_TRUE(client_->WaitFor("closed " + std::to_string(identifier)));
  // Nothing may follow "closed", and only the client's consent comes directly before it. A
  // callback arriving later would break this check.
  EXPECT_EQ(client_->events.back(), "closed " + std::to_string(identifier));
  EXPECT_EQ(*(client_->events.end() - 2), "do close");
  // The browser object may still be used after it has closed, but it has no main frame any more.
  EXPECT_FALSE(browser->GetMainFrame());
  // The count follows closing, not references: it is zero while this test still holds the browser.
  EXPECT_EQ(cef_testing::LiveBrowserCount(), 0u);
}

TEST_F(EngineTest, HistorySourceTextAndZoomWorkOnThePage) {
  http_.Set("/one", {200, "text/html", "<title>one</title><body><p>first &amp; only</p></body>"});
  http_.Set("/two", {200, "text/html", "<title>two</title>"});
  CefRefPtr<CefBrowser> browser = client_->Open(http_.Url("/one"));
  ASSERT_TRUE(client_->WaitFor("title one"));
  browser->GetMainFrame()->LoadURL(http_.Url("/two"));
  ASSERT_TRUE(client_->WaitFor("title two"));
  EXPECT_TRUE(browser->CanGoBack());
  EXPECT_FALSE(browser->CanGoForward());
  // The first visit has already logged "title one", so the log is emptied to make sure the wait
  // below sees the return to that page.
  client_->Clear();
  browser->GoBack();
  ASSERT_TRUE(client_->WaitFor("title one"));
  EXPECT_TRUE(browser->CanGoForward());
  EXPECT_EQ(browser->GetMainFrame()->GetURL().ToString(), http_.Url("/one"));
  // Noted before the reload, so that a larger count proves the server was asked again and the page
  // did not just come from a cache.
  const size_t asked = http_.Requests().size();
  browser->Reload();
  ASSERT_TRUE(RunMainLoopUntil([&] { return http_.Requests().size() > asked; }));
  ASSERT_TRUE(client_->WaitFor("main end 200"));

  // Receives a string that is delivered later. The separate flag is needed because an empty string
  // is a possible result and would look like no answer yet.
  struct Visitor : CefStringVisitor {
    std::string text;
    bool done = false;
    void Visit(const CefString& string) override {
      text = string.ToString();
      done = true;
    }
    IMPLEMENT_REFCOUNTING(Visitor);
  };
  CefRefPtr<Visitor> source = new Visitor(), text = new Visitor();
  browser->GetMainFrame()->GetSource(source);
  browser->GetMainFrame()->GetText(text);
  ASSERT_TRUE(RunMainLoopUntil([&] { return source->done && text->done; }));
  // The source keeps the markup and its "&amp;" entity, while the text below is what a reader
  // sees, with a plain "&".
  EXPECT_NE(source->text.find("<p>first &amp; only</p>"), std::string::npos) << source->text;
  EXPECT_EQ(text->text, "first & only");

  // Set from another thread, the level need not have taken effect when the call returns, so it is
  // polled. The tolerance avoids comparing doubles for equality.
  std::thread([browser] { browser->GetHost()->SetZoomLevel(2.0); }).join();
  ASSERT_TRUE(RunMainLoopUntil([&] { return std::abs(browser->GetHost()->GetZoomLevel() - 2.0) < 1e-6; }));
}

TEST_F(EngineTest, FailedLoadsGiveTheFrameworksCodes) {
  CefRefPtr<CefBrowser> browser = client_->Open("nosuch://thing");
  ASSERT_TRUE(client_->WaitFor("idle"));
  // The client is told of a scheme nobody handles, and the load fails all the same, with -302.
  EXPECT_TRUE(client_->Saw("protocol nosuch://thing"));
  EXPECT_TRUE(client_->Saw("main error -302 nosuch://thing"));
  client_->Clear();
  browser->GetMainFrame()->LoadURL("file:///nonexistent/error.html");
  ASSERT_TRUE(client_->WaitFor("idle"));
  EXPECT_TRUE(client_->Saw("main error -6 file:///nonexistent/error.html"));
}

TEST_F(EngineTest, CertificateErrorsReachTheClientWithTheCertificateAndEndTheLoad) {
  websocket_test::TestCertificates certificates;
  // Refers to the identities instead of copying them, so the certificates declared above must
  // outlive the array.
  struct Case {
    const websocket_test::KeyPair& identity;
    cef_errorcode_t error;
    const char* subject;
  } cases[] = {
      {certificates.self_signed(), ERR_CERT_AUTHORITY_INVALID, "localhost"},
      {certificates.wrong_host(), ERR_CERT_COMMON_NAME_INVALID, "wrong.example"},
  };
  // A blank page gives the cases a browser that is already idle, so each attempt below is a plain
  // navigation.
  CefRefPtr<CefBrowser> browser = client_->Open("about:blank");
  ASSERT_TRUE(client_->WaitFor("idle"));
  for (const Case& c : cases) {
    // Each case gets a server of its own and with it its own address. The address is part of the
    // events looked for, so one case can't pass on those of another.
    TlsServer server(c.identity);
    const std::string url = server.Url();
    // Now and then WebKit gives a connection with a bad certificate up
    // before it reports the certificate (the load ends as aborted, the same
    // without this framework); the load is then made again.
    for (int attempt = 0; attempt < 3 && !client_->Saw("main error " + std::to_string(c.error) + " " + url);
         ++attempt) {
      // Emptied for each attempt, so that the "idle" waited for belongs to this load and the
      // checks after the loop see the last attempt alone.
      client_->Clear();
      browser->GetMainFrame()->LoadURL(url);
      ASSERT_TRUE(client_->WaitFor("idle")) << url;
    }
    // The client hears of the certificate, with its subject and the reason, and the load then
    // fails with the same code.
    EXPECT_TRUE(client_->Saw("certificate " + std::to_string(c.error) + " " + url + " " + c.subject)) << c.subject;
    EXPECT_TRUE(client_->Saw("main error " + std::to_string(c.error) + " " + url)) << c.subject;
  }
}

TEST_F(EngineTest, ACertificateTheClientAllowsLetsThePageLoadAndOneItDeniesOrDropsFailsTheLoad) {
  websocket_test::TestCertificates certificates;
  // The client answers after the signal, as a person answering a question
  // would.
  auto later = [](bool allow) {
    return [allow](CefRefPtr<CefRequestCallback> callback) {
      // Posting to the UI thread puts the answer off until the signal's handler has returned. The
      // returned true says that an answer is still to come.
      CefPostTask(TID_UI, base::Closure([callback, allow] { callback->Continue(allow); }));
      return true;
    };
  };
  struct Case {
    const char* name;
    const websocket_test::KeyPair& identity;
    test_support::RecordingClient::CertificateFunction answer;
    const char* error;  // Null when the page loads.
  } cases[] = {
      {"denied", certificates.self_signed(), later(false), "-202"},
      {"dropped", certificates.wrong_host(), [](CefRefPtr<CefRequestCallback>) { return true; }, "-200"},
      // Last: an allowed certificate stays allowed for its host.
      {"allowed", certificates.self_signed(), later(true), nullptr},
  };
  CefRefPtr<CefBrowser> browser = client_->Open("about:blank");
  ASSERT_TRUE(client_->WaitFor("idle"));
  for (const Case& c : cases) {
    TlsServer server(c.identity);
    const std::string url = server.Url();
    // What ends the attempts: for the denied case "main error -202" and the address, for the
    // allowed one the title of the server's page.
    const std::string outcome = c.error ? std::string("main error ") + c.error + " " + url : "title secure";
    client_->certificates = c.answer;
    // WebKit now and then gives such a connection up before it asks (see
    // above), more often on a busy machine; the load is then made again.
    for (int attempt = 0; attempt < 5 && !client_->Saw(outcome); ++attempt) {
      client_->Clear();
      browser->GetMainFrame()->LoadURL(url);
      ASSERT_TRUE(client_->WaitFor("idle")) << c.name;
    }
    EXPECT_TRUE(client_->Saw(outcome)) << c.name << testing::PrintToString(client_->events);
    // Checks both directions: the page shows when the certificate was allowed, and never shows in
    // the cases that expect an error.
    EXPECT_EQ(client_->Saw("title secure"), !c.error) << c.name;
  }
}

TEST_F(EngineTest, TheBrowsersIdentifiersHoldAcrossOriginsAndOnBothSides) {
  // Each page carries its own address as its title, so waiting for a title tells which of the two
  // origins is up.
  client_->resources = [](CefRefPtr<CefRequest> request) {
    return new test_support::StringResourceHandler("<title>" + request->GetURL().ToString() + "</title>");
  };
  CefRefPtr<CefBrowser> browser = client_->Open("http://a.test/");
  ASSERT_TRUE(client_->WaitFor("title http://a.test/"));
  const int identifier = browser->GetIdentifier();
  const int64_t main_frame = browser->GetMainFrame()->GetIdentifier();
  browser->GetMainFrame()->LoadURL("http://b.test/");
  ASSERT_TRUE(client_->WaitFor("title http://b.test/"));
  // The renderer finds the frame the browser process names, by the
  // identifiers both sides share.
  EXPECT_EQ(client_->Evaluate("location.origin"), "http://b.test");
  // Moving to another origin may bring in another web process. Identifiers the application has
  // stored must survive that.
  EXPECT_EQ(browser->GetIdentifier(), identifier);
  EXPECT_EQ(browser->GetMainFrame()->GetIdentifier(), main_frame);
}

TEST_F(EngineTest, ContextsThatShareStorageShareTheirPagesDataAndOthersDoNot) {
  test_support::TempDir folder;
  CefRequestContextSettings settings;
  settings.cache_path = folder.Child("cache");
  CefRefPtr<CefRequestContext> own = CefRequestContext::CreateContext(settings, nullptr);
  // Made from an existing context instead of from settings, this one uses the storage of the
  // first.
  CefRefPtr<CefRequestContext> sharing = CefRequestContext::CreateContext(own, nullptr);
  CefRefPtr<CefRequestContext> other = CefRequestContext::CreateContext(CefRequestContextSettings(), nullptr);
  EXPECT_TRUE(sharing->IsSharingWith(own));
  EXPECT_FALSE(other->IsSharingWith(own));
  client_->resources = [](CefRefPtr<CefRequest>) { return new test_support::StringResourceHandler("<p>page</p>"); };

  // Each context is used through a client of its own, so the events of one browser can't satisfy a
  // wait meant for another.
  CefRefPtr<test_support::RecordingClient> writer = new test_support::RecordingClient();
  writer->resources = client_->resources;
  writer->Open("http://tests/store", own);
  ASSERT_TRUE(writer->WaitFor("idle"));
  // The comma expression stores the item and yields what is read back, since setItem() itself
  // gives undefined.
  EXPECT_EQ(writer->Evaluate("(localStorage.setItem('till', 'open'), localStorage.getItem('till'))"), "open");
  struct Case {
    CefRefPtr<CefRequestContext> context;
    // A missing item reads as null, which arrives here as the text "null".
    const char* seen;
  } cases[] = {{sharing, "open"}, {other, "null"}};
  for (const Case& c : cases) {
    CefRefPtr<test_support::RecordingClient> reader = new test_support::RecordingClient();
    reader->resources = client_->resources;
    // The address is the writer's, and so is the origin; the context is the only thing that can
    // make the stored item visible or not.
    reader->Open("http://tests/store", c.context);
    ASSERT_TRUE(reader->WaitFor("idle"));
    EXPECT_EQ(reader->Evaluate("localStorage.getItem('till')"), c.seen);
  }
  // The website data lives under the context's cache folder.
  ASSERT_TRUE(RunMainLoopUntil([&] { return std::filesystem::exists(folder.Child("cache/WebsiteData")); }));
}

// The framework starts only where it can show pages, and says so before it
// calls the application.
TEST(EngineStartTest, WithoutADisplayInitializeFailsBeforeTheApplicationHearsAnything) {
  // Counts the application's callbacks. It is its own browser process handler, so that the
  // context's callback would be counted along with the earlier ones.
  struct App : CefApp, CefBrowserProcessHandler {
    int calls = 0;
    void OnBeforeCommandLineProcessing(const CefString&, CefRefPtr<CefCommandLine>) override { ++calls; }
    void OnRegisterCustomSchemes(CefRawPtr<CefSchemeRegistrar>) override { ++calls; }
    CefRefPtr<CefBrowserProcessHandler> GetBrowserProcessHandler() override { return this; }
    void OnContextInitialized() override { ++calls; }
    IMPLEMENT_REFCOUNTING(App);
  };
  // Both variables have to go, since either an X11 or a Wayland display would let the start
  // succeed. They are removed for the whole process.
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  CefRefPtr<App> app = new App();
  static const char* argv[] = {"engine_tests"};
  EXPECT_FALSE(CefInitialize(CefMainArgs(1, const_cast<char**>(argv)), CefSettings(), app, nullptr));
  EXPECT_EQ(app->calls, 0);
  // With no engine started there is no UI thread to run a task, so posting is refused instead of
  // queued.
  EXPECT_FALSE(CefPostTask(TID_UI, base::Closure([] {})));
  CefShutdown();
}

}  // namespace
