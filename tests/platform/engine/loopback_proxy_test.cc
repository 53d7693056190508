// The loopback proxy that plain http goes through: only its own user's
// processes reach it, only the renderer's header with this run's token
// brings a request to the framework's handlers, and that header never goes
// out.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include "platform/framework/engine/loopback_proxy.h"
#include "platform/framework/ipc/protocol.h"
#include "tests/support/engine_scope.h"
#include "tests/support/http_fixture.h"
#include "tests/support/recording_client.h"
#include "tests/support/string_resource_handler.h"
#include "tests/support/wait_until.h"

namespace {

using test_support::HttpFixture;

int ProxyPort() {
  const std::string address = cef_engine::LoopbackProxy::Address();
  return std::stoi(address.substr(address.rfind(':') + 1));
}

// Sends `request` to the proxy and returns all it answers before it closes
// the connection (or after a while).
std::string Exchange(const std::string& request) {
  // Plain blocking sockets that do not run the main loop, so an answer has to be produced off this
  // thread.
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(ProxyPort()));
  std::string answer;
  // If connecting or sending fails the answer stays empty, which a caller cannot tell from a
  // connection closed without a word.
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
      send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
    // The ten seconds apply to each recv, not to the whole exchange.
    timeval timeout = {10, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
    char buffer[4096];
    ssize_t read;
    // Stops on a close, an error or the timeout, and keeps what had arrived by then.
    while ((read = recv(fd, buffer, sizeof(buffer), 0)) > 0)
      answer.append(buffer, static_cast<size_t>(read));
  }
  close(fd);
  return answer;
}

std::string Get(const std::string& url, const std::string& extra_header = std::string()) {
  // The request line carries the full URL, as a proxy expects. "Connection: close" lets Exchange
  // finish without waiting for its timeout. `extra_header` must bring its own line end, because
  // the blank line follows it directly.
  return Exchange("GET " + url + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n" + extra_header + "\r\n");
}

class LoopbackProxyTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(engine_.initialized());
    // Handler and server give different bodies, so the body of an answer shows which way the
    // request went.
    client_->resources = [](CefRefPtr<CefRequest>) {
      return new test_support::StringResourceHandler("from the handler");
    };
    http_.Set("/page", {200, "text/plain", "from the network"});
    // The blank page asks nothing of the server; the browser is needed for its identifier, which
    // goes into the renderer's header.
    browser_ = client_->Open("about:blank");
    ASSERT_TRUE(browser_);
  }

  test_support::EngineScope engine_;
  CefRefPtr<test_support::RecordingClient> client_ = new test_support::RecordingClient();
  HttpFixture http_;
  CefRefPtr<CefBrowser> browser_;
};

TEST_F(LoopbackProxyTest, ListensOnLoopbackOnly) {
  // 17 is the length of the prefix, including the colon before the port.
  EXPECT_EQ(cef_engine::LoopbackProxy::Address().compare(0, 17, "http://127.0.0.1:"), 0);
  EXPECT_GT(ProxyPort(), 0);
}

TEST_F(LoopbackProxyTest, OnlyTheRenderersTokenBringsARequestToTheHandlers) {
  const std::string browser = std::to_string(browser_->GetIdentifier());
  const std::string header = std::string(ipc::kRequestHeader) + ": ";
  // The header's value is the token, a space and the browser's identifier. The cases are a
  // complete header, none at all, a wrong token, and the right token without an identifier; just
  // the first may reach the handlers.
  struct Case {
    std::string header;
    const char* body;
  } cases[] = {
      {header + cef_engine::LoopbackProxy::Token() + " " + browser + "\r\n", "from the handler"},
      {"", "from the network"},
      {header + "0123456789abcdef0123456789abcdef " + browser + "\r\n", "from the network"},
      {header + cef_engine::LoopbackProxy::Token() + "\r\n", "from the network"},
  };
  for (const Case& c : cases) {
    const std::string answer = Get(http_.Url("/page"), c.header);
    EXPECT_NE(answer.find("HTTP/1.1 200"), std::string::npos) << c.header;
    EXPECT_NE(answer.find(c.body), std::string::npos) << c.header << answer;
  }
  // The renderer's header went to the handlers' requests only, never out.
  for (const std::string& head : http_.RequestHeads())
    EXPECT_EQ(head.find(ipc::kRequestHeader), std::string::npos) << head;
  // Four requests less the one the handler answered. This also shows that the handler's request
  // was not sent to the server as well.
  EXPECT_EQ(http_.Requests().size(), 3u);
}

TEST_F(LoopbackProxyTest, AnotherUsersConnectionIsClosedUnanswered) {
  // Changing to another user takes root.
  if (getuid() != 0)
    GTEST_SKIP() << "needs to become another user";
  const std::string url = http_.Url("/page");
  const pid_t child = fork();
  // The group is changed first, because after giving up root the process could no longer change
  // it.
  if (child == 0) {
    // Another user's process: it may not use the proxy at all.
    if (setgid(65534) != 0 || setuid(65534) != 0)
      _exit(2);
    // The exit code carries the result: 0 for no answer, 1 for any answer, 2 when the change of
    // user failed. _exit skips the exit handlers copied from the parent, which would otherwise run
    // in the child too.
    _exit(Get(url).empty() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the other user got an answer";
  // Has to come before the parent's own request below, which does reach the server.
  EXPECT_TRUE(http_.Requests().empty());
  // This user's own request is still served.
  EXPECT_NE(Get(url).find("from the network"), std::string::npos);
}

TEST_F(LoopbackProxyTest, ResponsesCannotSplitTheirHeaders) {
  client_->resources = [](CefRefPtr<CefRequest>) {
    struct Splitting : test_support::StringResourceHandler {
      Splitting() : StringResourceHandler("body") {}
      void GetResponseHeaders(CefRefPtr<CefResponse> response, int64_t& length, CefString& redirect) override {
        // The base fills in its normal response first, so the status text and headers set next are
        // the ones that count.
        StringResourceHandler::GetResponseHeaders(response, length, redirect);
        response->SetStatusText("OK\r\nX-Injected: 1");
        response->SetHeaderMap({{"X-Good", "yes"}, {"X-Bad", "no\r\nX-Injected: 2"}});
      }
    };
    return new Splitting();
  };
  // No server is needed for this host name: the complete header brings the request to the handler.
  const std::string answer =
      Get("http://tests/split", std::string(ipc::kRequestHeader) + ": " + cef_engine::LoopbackProxy::Token() + " " +
                                   std::to_string(browser_->GetIdentifier()) + "\r\n");
  EXPECT_NE(answer.find("X-Good: yes\r\n"), std::string::npos) << answer;
  // Stricter than looking for a separate header line: the text may not appear anywhere in the
  // answer, not even joined to another value.
  EXPECT_EQ(answer.find("X-Injected"), std::string::npos) << answer;
}

TEST_F(LoopbackProxyTest, ConnectOpensATunnelToTheServer) {
  const std::string authority = "127.0.0.1:" + std::to_string(http_.port());
  // The inner GET is sent together with the CONNECT, before the proxy has answered, so bytes that
  // arrive right behind the CONNECT must go on to the server as well.
  const std::string answer = Exchange("CONNECT " + authority + " HTTP/1.1\r\nHost: " + authority +
                                      "\r\n\r\nGET /page HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
  // 39 is the full length of the reply with its blank line, so no further header may stand in
  // between.
  EXPECT_EQ(answer.compare(0, 39, "HTTP/1.1 200 Connection Established\r\n\r\n"), 0) << answer;
  EXPECT_NE(answer.find("from the network"), std::string::npos) << answer;
  // Nothing is expected to listen on port 1, so the proxy has to report the failed connection
  // itself.
  EXPECT_NE(Exchange("CONNECT 127.0.0.1:1 HTTP/1.1\r\n\r\n").find("HTTP/1.1 502"), std::string::npos);
}

TEST_F(LoopbackProxyTest, APagesWebSocketReachesItsServer) {
  http_.Set("/", {200, "text/html", "<p>x</p>"});
  browser_->GetMainFrame()->LoadURL(http_.Url("/"));
  // The socket is opened from a page that has finished loading, so the script runs in that page
  // and not in the blank one before it.
  ASSERT_TRUE(client_->WaitFor("main end 200"));
  browser_->GetMainFrame()->ExecuteJavaScript("new WebSocket('ws://127.0.0.1:" + std::to_string(http_.port()) + "/ws');",
                                              "", 0);
  // Looks just at the request's head, so the server need not complete the handshake. The match
  // wants the bare path after GET; a request line with a full URL, as sent to a proxy, would not
  // pass.
  ASSERT_TRUE(test_support::RunMainLoopUntil([&] {
    const std::vector<std::string> heads = http_.RequestHeads();
    return std::any_of(heads.begin(), heads.end(), [](const std::string& head) {
      return head.compare(0, 8, "GET /ws ") == 0 && head.find("Upgrade: websocket") != std::string::npos;
    });
  }));
}

}  // namespace
