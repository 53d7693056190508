/*
 * Drives the client's WebSocket code from end to end: queries go in as a page would send them, TLS
 * servers in the same process record what arrives, and the page's web_message calls show what
 * comes back. The fixture installs a factory in a static pointer for each test and removes it
 * afterwards. An accepted query does not prove a connection, so after Connect the tests wait for
 * the state of the server, the client or the page. Those states change on other threads or in the
 * main loop, hence the many waits.
 */
#include <gtest/gtest.h>

#include <memory>

#include "services/websocket/web_socket_factory.h"
#include "services/websocket/web_socket_handle.h"
#include "tests/services/websocket/test_certificates.h"
#include "tests/services/websocket/tls_test_server.h"
#include "tests/shell/window/window_road_fixture.h"
#include "tests/support/recording_browser.h"
#include "tests/support/wait_until.h"

namespace {

using namespace std::chrono_literals;
using test_support::RecordingCallback;
using test_support::RunMainLoopUntil;
using test_support::WaitUntil;
using websocket_test::TlsTestServer;

// The client with a real root window whose page receives the server's texts.
class WebSocketTest : public window_road_test::WindowRoadTest {
 protected:
  // The certificates are a member of the fixture, so the authority's file exists before this runs.
  // Giving it to the factory is what lets the client accept the leaves that the authority signed.
  // The 50 ms heartbeat makes a few beats a matter of a fraction of a second.
  void SetUp() override {
    WindowRoadTest::SetUp();
    WebSocketFactory::Options options;
    options.heartbeat = 50ms;
    options.extra_ca_file = certificates_.ca_file();
    WebSocketFactory::m_pInstance = new WebSocketFactory(options);
    page_ = OpenPage();
    page_browser_ = page_->GetBrowser();
  }
  // The servers are locals of the test bodies and are gone by now, so the factory outlives them.
  // The references to the page and its browser are dropped before the base class takes its windows
  // down.
  void TearDown() override {
    delete WebSocketFactory::m_pInstance;
    WebSocketFactory::m_pInstance = nullptr;
    page_browser_ = nullptr;
    page_ = nullptr;
    WindowRoadTest::TearDown();
  }

  struct Answer {
    bool claimed;
    std::vector<RecordingCallback::Answer> answers;
  };
  // A query from the page's browser, or from `querying`.
  Answer Query(const std::string& request, CefRefPtr<CefBrowser> querying = nullptr) {
    if (!querying)
      querying = page_browser_;
    CefRefPtr<RecordingCallback> callback = new RecordingCallback();
    const bool claimed = handler_.OnQuery(querying, querying->GetMainFrame(), 1, request, false, callback);
    // Holds just the answers given by the time OnQuery returned; a later one would not appear
    // here.
    return {claimed, callback->Answers()};
  }
  // `message_member` is pasted in as raw JSON and needs its leading comma: `,"WSMessage":"hello"`
  // gives {"WebSocket":{"WSSwitch":1,"WSIP":"...","WSMessage":"hello"}}. A failed ASSERT in here
  // ends this helper, not the test that called it.
  void Connect(const std::string& url, const std::string& message_member = "",
               CefRefPtr<CefBrowser> querying = nullptr) {
    const Answer answer =
        Query(R"({"WebSocket":{"WSSwitch":1,"WSIP":")" + url + "\"" + message_member + "}}", querying);
    ASSERT_TRUE(answer.claimed);
    ASSERT_EQ(answer.answers.size(), 1u);
    EXPECT_TRUE(answer.answers[0].success);
    EXPECT_EQ(answer.answers[0].text, "null");
  }
  // Whether the server's one connection is still open a few heartbeats
  // after it opened.
  static bool StaysOpen(TlsTestServer& server) {
    // The wait also ends on a close, so a dropped connection fails at once instead of after ten
    // seconds. The conditions are then read again, which makes a timeout come out as false; more
    // than one open counts as a failure too.
    WaitUntil([&] { return server.EmptyTexts().size() >= 3 || !server.CloseCodes().empty(); }, 10s);
    return server.Opens() == 1 && server.CloseCodes().empty() && server.EmptyTexts().size() >= 3;
  }
  // The web_message calls a root window's page has run so far, as the page
  // got them.
  static std::vector<std::string> PageMessages(const scoped_refptr<client::RootWindow>& root_window) {
    std::vector<std::string> messages;
    for (const std::string& call : PageCalls(root_window)) {
      // Searching backwards from position 0 can match only at the start, so this is a prefix test.
      if (call.rfind("web_message(", 0) == 0)
        messages.push_back(call);
    }
    return messages;
  }
  std::vector<std::string> PageMessages() { return PageMessages(page_); }

  websocket_test::TestCertificates certificates_;
  client::WebSocketHandle::Handler handler_;
  scoped_refptr<client::RootWindow> page_;
  CefRefPtr<CefBrowser> page_browser_;
};

// A declined query must leave its callback untouched for other handlers, and a claimed one must be
// answered exactly once. Code 1002 stands for text that does not parse, 1001 for JSON without a
// usable "WebSocket" member. Success means no more than that the request was read: a number in
// place of the object, members of the wrong type and a bad address all get "null".
TEST_F(WebSocketTest, RequestsOfAnyShapeGetTheirAnswerAndOtherHandlersRequestsAreDeclined) {
  const struct {
    std::string request;
    bool claimed;
    int code;  // 0: success "null"
    const char* text;
  } cases[] = {
      {"hello", false, 0, ""},
      {"WebSocket", true, 1002, "request json error"},
      // Deeper than the JSON reader goes: it used to end the process.
      {R"({"WebSocket":)" + std::string(2000, '['), true, 1002, "request json error"},
      {R"(["WebSocket"])", true, 1001, "request json is null error"},
      {R"({"WebSocket":null})", true, 1001, "request json is null error"},
      {R"({"Printer":{"saveprintlist":"WebSocket"}})", false, 0, ""},
      {R"({"WebSocket":5})", true, 0, "null"},
      {R"(/* note */ {"WebSocket":{"WSSwitch":"1","WSIP":7,"WSMessage":[1]}})", true, 0, "null"},
      {R"({"WebSocket":{"WSSwitch":1,"WSIP":"not a uri"}})", true, 0, "null"},
  };
  for (const auto& c : cases) {
    const Answer answer = Query(c.request);
    EXPECT_EQ(answer.claimed, c.claimed) << c.request;
    if (!c.claimed) {
      EXPECT_TRUE(answer.answers.empty()) << c.request;
      continue;
    }
    // Stops here if there is no answer, since the checks below read the first one.
    ASSERT_EQ(answer.answers.size(), 1u) << c.request;
    EXPECT_EQ(answer.answers[0].success, c.code == 0) << c.request;
    EXPECT_EQ(answer.answers[0].error_code, c.code) << c.request;
    EXPECT_EQ(answer.answers[0].text, c.text) << c.request;
  }
  // Of the accepted requests only the last has its switch on, as the string "1" reads as off, and
  // that one's address cannot be used.
  EXPECT_FALSE(WebSocketFactory::m_pInstance->isConnect());
}

TEST_F(WebSocketTest, AQueuedTextGoesOutOnceAfterOpenAndHeartbeatsFollowOncePerPeriod) {
  TlsTestServer server(certificates_.local());
  Connect(server.Url("localhost"), R"(,"WSMessage":"hello")");
  // Waiting for four heartbeats also gives a second copy of the text time to arrive, which the
  // next check would then see.
  ASSERT_TRUE(WaitUntil([&] { return server.EmptyTexts().size() >= 4; }));
  EXPECT_EQ(server.Texts(), (std::vector<std::string>{"hello"}));
  EXPECT_EQ(server.Opens(), 1);
  // Never more often than once a period, however late a single one comes.
  const auto beats = server.EmptyTexts();
  // Dividing the durations drops the remainder. Four beats over 150 ms give 3 <= 3 + 1. If the
  // first came late and they span 140 ms, 3 <= 2 + 1 still holds, but five beats within 120 ms
  // fail, as 4 is more than 2 + 1.
  EXPECT_LE(static_cast<long>(beats.size()) - 1, (beats.back() - beats.front()) / 50ms + 1);
}

TEST_F(WebSocketTest, AServerTextReachesThePageThatAskedAsOneEscapedCall) {
  TlsTestServer server(certificates_.local());
  Connect(server.Url());
  // Without this wait the text could be posted while no connection is open, and it would then
  // reach nobody.
  ASSERT_TRUE(WaitUntil([&] { return server.Opens() == 1; }));
  // The length is given because the text holds a null character, at which a plain C string would
  // end; the 23 characters include the three after it.
  server.SendToClients(std::string("it's a \\ path\nline\r\0end", 23));
  ASSERT_TRUE(RunMainLoopUntil([&] { return PageMessages().size() == 1; }));
  // In a raw string the backslashes are literal, so the page gets escapes for the backslash, line
  // feed, carriage return and null, and the apostrophe as it is.
  EXPECT_EQ(PageMessages()[0], R"(web_message("","it's a \\ path\nline\r\u0000end",1))");
}

TEST_F(WebSocketTest, SwitchZeroClosesWithoutAStatusCode) {
  TlsTestServer server(certificates_.local());
  // A text arrives only once the client, too, has the connection open: a
  // client still connecting would not close.
  Connect(server.Url(), R"(,"WSMessage":"open")");
  ASSERT_TRUE(WaitUntil([&] { return server.Texts().size() == 1; }));
  EXPECT_TRUE(Query(R"({"WebSocket":{"WSSwitch":0}})").claimed);

  ASSERT_TRUE(WaitUntil([&] { return server.CloseCodes().size() == 1; }));
  EXPECT_EQ(server.CloseCodes()[0], websocketpp::close::status::no_status);
  // The server may record the close before the client has finished its own side, so this is waited
  // for and not checked at once.
  EXPECT_TRUE(WaitUntil([&] { return !WebSocketFactory::m_pInstance->isConnect(); }));
}

// A switch-off touches only an open connection, and only that one: before
// any connection, or while one is still connecting, it changes nothing; an
// open one is closing at once, so a connect right after it goes ahead.
TEST_F(WebSocketTest, ASwitchOffBeforeAnyConnectionLeavesTheFirstOneAndItsTextAlone) {
  TlsTestServer server(certificates_.local());
  EXPECT_TRUE(Query(R"({"WebSocket":{"WSSwitch":0}})").claimed);
  Connect(server.Url(), R"(,"WSMessage":"hello")");
  EXPECT_TRUE(StaysOpen(server));
  EXPECT_EQ(server.Texts(), std::vector<std::string>{"hello"});
}

// Holding the handshake makes the connecting state certain; otherwise the connection might already
// be open when the switch-off arrives, and would be closed by it. The hold has to be set before
// Connect.
TEST_F(WebSocketTest, ASwitchOffWhileConnectingLetsTheConnectionOpenWithItsText) {
  TlsTestServer server(certificates_.local());
  server.HoldNextHandshake();
  Connect(server.Url(), R"(,"WSMessage":"hello")");
  ASSERT_TRUE(server.WaitForHeldHandshake());
  EXPECT_TRUE(Query(R"({"WebSocket":{"WSSwitch":0}})").claimed);
  server.ReleaseHandshake();
  EXPECT_TRUE(StaysOpen(server));
  EXPECT_EQ(server.Texts(), std::vector<std::string>{"hello"});
}

// Once released, the handshake fails because the certificate names another host. The switch-off
// made in the meantime must not be remembered and close the connection to the second server.
TEST_F(WebSocketTest, ASwitchOffDuringAHandshakeThatFailsSparesTheNextConnection) {
  TlsTestServer wrong_host(certificates_.wrong_host());
  TlsTestServer good(certificates_.local());
  wrong_host.HoldNextHandshake();
  Connect(wrong_host.Url());
  ASSERT_TRUE(wrong_host.WaitForHeldHandshake());
  EXPECT_TRUE(Query(R"({"WebSocket":{"WSSwitch":0}})").claimed);
  wrong_host.ReleaseHandshake();
  // Both sides must be done: while the client still counts as connected, a connect to another
  // server would change just the browser and never reach `good`.
  ASSERT_TRUE(WaitUntil([&] { return wrong_host.Failures() == 1 && !WebSocketFactory::m_pInstance->isConnect(); }));

  Connect(good.Url(), R"(,"WSMessage":"hello")");
  EXPECT_TRUE(StaysOpen(good));
  EXPECT_EQ(good.Texts(), std::vector<std::string>{"hello"});
}

TEST_F(WebSocketTest, AConnectRightAfterASwitchOffReachesTheOtherServerWithItsText) {
  TlsTestServer first(certificates_.local());
  TlsTestServer second(certificates_.local());
  Connect(first.Url(), R"(,"WSMessage":"one")");
  // The text shows that the client has the connection open, so the switch-off that follows really
  // closes it.
  ASSERT_TRUE(WaitUntil([&] { return first.Texts().size() == 1; }));

  EXPECT_TRUE(Query(R"({"WebSocket":{"WSSwitch":0}})").claimed);
  Connect(second.Url(), R"(,"WSMessage":"two")");
  // The first connection's close may end before or after the second opens;
  // either way the text queued for the second is the second's.
  EXPECT_TRUE(StaysOpen(second));
  EXPECT_EQ(second.Texts(), std::vector<std::string>{"two"});
  ASSERT_TRUE(WaitUntil([&] { return first.CloseCodes().size() == 1; }));
  EXPECT_EQ(first.CloseCodes()[0], websocketpp::close::status::no_status);
  EXPECT_EQ(first.Texts(), std::vector<std::string>{"one"});
}

// The three connects differ in what they may change. The first opens the connection for the other
// page, the second names another server and only moves the texts to this page, and the third names
// the connected host and port and changes nothing. A text sent after each one shows which page is
// the receiver.
TEST_F(WebSocketTest, WhileConnectedOtherServersAreNotReachedButTheLatestBrowserGetsTheTexts) {
  TlsTestServer first(certificates_.local());
  TlsTestServer second(certificates_.local());
  scoped_refptr<client::RootWindow> other = OpenPage();
  Connect(first.Url(), "", other->GetBrowser());
  ASSERT_TRUE(WaitUntil([&] { return first.Opens() == 1; }));
  first.SendToClients("to the other page");
  // The text must have arrived before the next connect changes the receiving browser, or it might
  // go to the wrong page.
  ASSERT_EQ(WaitForPageCalls(other, 1), std::vector<std::string>{R"(web_message("","to the other page",1))"});

  Connect(second.Url());  // another server: only the browser changes
  first.SendToClients("to the page");
  ASSERT_TRUE(RunMainLoopUntil([&] { return PageMessages().size() == 1; }));

  // Holds the connected host and port: nothing changes, not even the browser.
  Connect(first.Url() + "?again", "", other->GetBrowser());
  first.SendToClients("still the page");
  ASSERT_TRUE(RunMainLoopUntil([&] { return PageMessages().size() == 2; }));
  EXPECT_EQ(PageMessages(), (std::vector<std::string>{R"(web_message("","to the page",1))",
                                                      R"(web_message("","still the page",1))"}));
  EXPECT_EQ(PageMessages(other).size(), 1u);
  // Failures are counted as well, so even an attempt that never opened would show.
  EXPECT_EQ(second.Opens() + second.Failures(), 0);
  EXPECT_EQ(first.Opens(), 1);
}

// Each certificate is wrong in one respect. The first is signed by the known authority but names
// another host, tried both by address and by name; the second names this machine but is signed by
// itself. The queued text must reach neither server.
TEST_F(WebSocketTest, AServerWithoutATrustedCertificateForTheHostIsNeverOpened) {
  TlsTestServer wrong_host(certificates_.wrong_host());
  TlsTestServer self_signed(certificates_.self_signed());
  const struct {
    TlsTestServer* server;
    const char* host;
  } cases[] = {{&wrong_host, "127.0.0.1"}, {&wrong_host, "localhost"}, {&self_signed, "127.0.0.1"}};
  int failures = 0;
  for (const auto& c : cases) {
    Connect(c.server->Url(c.host), R"(,"WSMessage":"secret")");
    // The client must have given up before the next case, since a connect during a live connection
    // would not go to the new server.
    ASSERT_TRUE(WaitUntil([&] { return !WebSocketFactory::m_pInstance->isConnect(); })) << c.host;
    // Each round must add a failure on one of the two servers: the sum has to exceed 0, then 1,
    // then 2.
    ASSERT_TRUE(WaitUntil([&] { return wrong_host.Failures() + self_signed.Failures() > failures; })) << c.host;
    ++failures;
  }
  EXPECT_EQ(wrong_host.Opens() + self_signed.Opens(), 0);
  EXPECT_TRUE(wrong_host.Texts().empty());
  EXPECT_TRUE(self_signed.Texts().empty());
  // The condition is never true, so the main loop runs for the full 20 ms and a stray call to the
  // page has time to show.
  RunMainLoopUntil([] { return false; }, 20ms);
  EXPECT_TRUE(PageMessages().empty());
}

}  // namespace
