#include <gtest/gtest.h>

#include <memory>

#include "services/js/sent_to_main_exe.h"
#include "services/websocket/web_socket_factory.h"
#include "services/websocket/web_socket_handle.h"
#include "tests/services/main_thread_test.h"
#include "tests/services/websocket/test_certificates.h"
#include "tests/services/websocket/tls_test_server.h"
#include "tests/support/recording_browser.h"
#include "tests/support/wait_until.h"

namespace {

using namespace std::chrono_literals;
using test_support::RecordingBrowser;
using test_support::RecordingCallback;
using test_support::RunMainLoopUntil;
using test_support::WaitUntil;
using websocket_test::TlsTestServer;

class WebSocketTest : public test_support::MainThreadTest {
 protected:
  void SetUp() override {
    MainThreadTest::SetUp();
    WebSocketFactory::Options options;
    options.heartbeat = 50ms;
    options.extra_ca_file = certificates_.ca_file();
    WebSocketFactory::m_pInstance = new WebSocketFactory(options);
    for (const auto& browser : browsers_)
      client::RegisterPageCallBrowser(browser);
  }
  void TearDown() override {
    delete WebSocketFactory::m_pInstance;
    WebSocketFactory::m_pInstance = nullptr;
    for (const auto& browser : browsers_)
      client::UnregisterPageCallBrowser(browser->GetIdentifier());
    MainThreadTest::TearDown();
  }

  struct Answer {
    bool claimed;
    std::vector<RecordingCallback::Answer> answers;
  };
  Answer Query(const std::string& request, int browser = 1) {
    CefRefPtr<RecordingCallback> callback = new RecordingCallback();
    CefRefPtr<RecordingBrowser> querying = browsers_.at(browser - 1);
    const bool claimed = handler_.OnQuery(querying, querying->GetMainFrame(), 1, request, false, callback);
    return {claimed, callback->Answers()};
  }
  void Connect(const std::string& url, int browser = 1, const std::string& message_member = "") {
    const Answer answer =
        Query(R"({"WebSocket":{"WSSwitch":1,"WSIP":")" + url + "\"" + message_member + "}}", browser);
    ASSERT_TRUE(answer.claimed);
    ASSERT_EQ(answer.answers.size(), 1u);
    EXPECT_TRUE(answer.answers[0].success);
    EXPECT_EQ(answer.answers[0].text, "null");
  }
  std::vector<std::string> Scripts(int browser) { return browsers_.at(browser - 1)->frame()->Scripts(); }

  websocket_test::TestCertificates certificates_;
  client::WebSocketHandle::Handler handler_;
  std::vector<CefRefPtr<RecordingBrowser>> browsers_{new RecordingBrowser(1), new RecordingBrowser(2),
                                                     new RecordingBrowser(3)};
};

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
    ASSERT_EQ(answer.answers.size(), 1u) << c.request;
    EXPECT_EQ(answer.answers[0].success, c.code == 0) << c.request;
    EXPECT_EQ(answer.answers[0].error_code, c.code) << c.request;
    EXPECT_EQ(answer.answers[0].text, c.text) << c.request;
  }
  EXPECT_FALSE(WebSocketFactory::m_pInstance->isConnect());
}

TEST_F(WebSocketTest, AQueuedTextGoesOutOnceAfterOpenAndHeartbeatsFollowOncePerPeriod) {
  TlsTestServer server(certificates_.local());
  Connect(server.Url("localhost"), 1, R"(,"WSMessage":"hello")");
  ASSERT_TRUE(WaitUntil([&] { return server.EmptyTexts().size() >= 4; }));
  EXPECT_EQ(server.Texts(), (std::vector<std::string>{"hello"}));
  EXPECT_EQ(server.Opens(), 1);
  // Never more often than once a period, however late a single one comes.
  const auto beats = server.EmptyTexts();
  EXPECT_LE(static_cast<long>(beats.size()) - 1, (beats.back() - beats.front()) / 50ms + 1);
}

TEST_F(WebSocketTest, AServerTextReachesThePageThatAskedAsOneEscapedCall) {
  TlsTestServer server(certificates_.local());
  Connect(server.Url(), 2);
  ASSERT_TRUE(WaitUntil([&] { return server.Opens() == 1; }));
  server.SendToClients(std::string("it's a \\ path\nline\r\0end", 23));
  ASSERT_TRUE(RunMainLoopUntil([&] { return Scripts(2).size() == 1; }));
  EXPECT_EQ(Scripts(2)[0], "web_message('','it\\'s a \\\\ path\\nline\\r\\x00end',1);");
  EXPECT_TRUE(Scripts(1).empty());
}

TEST_F(WebSocketTest, SwitchZeroClosesWithoutAStatusCode) {
  TlsTestServer server(certificates_.local());
  // A text arrives only once the client, too, has the connection open: a
  // client still connecting would not close.
  Connect(server.Url(), 1, R"(,"WSMessage":"open")");
  ASSERT_TRUE(WaitUntil([&] { return server.Texts().size() == 1; }));
  EXPECT_TRUE(Query(R"({"WebSocket":{"WSSwitch":0}})").claimed);

  ASSERT_TRUE(WaitUntil([&] { return server.CloseCodes().size() == 1; }));
  EXPECT_EQ(server.CloseCodes()[0], websocketpp::close::status::no_status);
  EXPECT_TRUE(WaitUntil([&] { return !WebSocketFactory::m_pInstance->isConnect(); }));
}

TEST_F(WebSocketTest, WhileConnectedOtherServersAreNotReachedButTheLatestBrowserGetsTheTexts) {
  TlsTestServer first(certificates_.local());
  TlsTestServer second(certificates_.local());
  Connect(first.Url(), 1);
  ASSERT_TRUE(WaitUntil([&] { return first.Opens() == 1; }));

  Connect(second.Url(), 2);  // another server: only the browser changes
  first.SendToClients("to two");
  ASSERT_TRUE(RunMainLoopUntil([&] { return Scripts(2).size() == 1; }));

  Connect(first.Url() + "?again", 3);  // holds the connected host and port: nothing changes
  first.SendToClients("still two");
  ASSERT_TRUE(RunMainLoopUntil([&] { return Scripts(2).size() == 2; }));
  EXPECT_EQ(Scripts(2)[1], "web_message('','still two',1);");
  EXPECT_TRUE(Scripts(1).empty());
  EXPECT_TRUE(Scripts(3).empty());
  EXPECT_EQ(second.Opens() + second.Failures(), 0);
  EXPECT_EQ(first.Opens(), 1);
}

TEST_F(WebSocketTest, AServerWithoutATrustedCertificateForTheHostIsNeverOpened) {
  TlsTestServer wrong_host(certificates_.wrong_host());
  TlsTestServer self_signed(certificates_.self_signed());
  const struct {
    TlsTestServer* server;
    const char* host;
  } cases[] = {{&wrong_host, "127.0.0.1"}, {&wrong_host, "localhost"}, {&self_signed, "127.0.0.1"}};
  int failures = 0;
  for (const auto& c : cases) {
    Connect(c.server->Url(c.host), 1, R"(,"WSMessage":"secret")");
    ASSERT_TRUE(WaitUntil([&] { return !WebSocketFactory::m_pInstance->isConnect(); })) << c.host;
    ASSERT_TRUE(WaitUntil([&] { return wrong_host.Failures() + self_signed.Failures() > failures; })) << c.host;
    ++failures;
  }
  EXPECT_EQ(wrong_host.Opens() + self_signed.Opens(), 0);
  EXPECT_TRUE(wrong_host.Texts().empty());
  EXPECT_TRUE(self_signed.Texts().empty());
  RunMainLoopUntil([] { return false; }, 20ms);
  EXPECT_TRUE(Scripts(1).empty());
}

}  // namespace
