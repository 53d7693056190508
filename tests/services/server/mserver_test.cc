#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>

#include "platform/desktop/alert.h"
#include "services/server/MServer.h"
#include "services/server/served_file.h"
#include "tests/services/server/server_exchange.h"
#include "tests/support/loopback.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using server_test::Exchange;
using server_test::Response;
using test_support::WriteFile;

const std::string kIndex = "<html>index</html>";
const std::string kPng = std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);

int LocalPort(int fd) {
  sockaddr_in address = {};
  socklen_t length = sizeof(address);
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  return ntohs(address.sin_port);
}

// The TCP_NODELAY option of the server's end of the connection whose client
// end is `client_fd`: the server runs in this process, so its sockets are
// among the process's descriptors.
std::optional<int> ServerEndNoDelay(int client_fd) {
  const int client_port = LocalPort(client_fd);
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
    const int fd = std::stoi(entry.path().filename().string());
    sockaddr_in peer = {};
    socklen_t length = sizeof(peer);
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0 || peer.sin_family != AF_INET ||
        ntohs(peer.sin_port) != client_port)
      continue;
    int value = 0;
    length = sizeof(value);
    if (getsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &value, &length) == 0)
      return value;
  }
  return std::nullopt;
}

// An app folder with a neighbour that must never be served.
class MServerTest : public testing::Test {
 protected:
  MServerTest() : app_(dir_.Child("app")), server_(app_) {
    fs::create_directories(app_ + "/dir");
    fs::create_directories(app_ + "/a");
    WriteFile(app_ + "/index.html", kIndex);
    WriteFile(app_ + "/logo.png", kPng);
    WriteFile(app_ + "/main.js", "main();");
    WriteFile(app_ + "/style.css", "body{}");
    WriteFile(app_ + "/dir/page.htm", "page");
    WriteFile(app_ + "/%2e%2e", "literal dots");
    fs::create_symlink("index.html", app_ + "/inside.html");
    fs::create_symlink("../secret.html", app_ + "/outside.html");
    WriteFile(dir_.Child("secret.html"), "secret");
    WriteFile(dir_.Child("Info.plist"), "plist");
    WriteFile(dir_.Child("x"), "x");
  }

  int Start(int threads) {
    const int port = server_.Start(threads, 0);
    EXPECT_GT(port, 0);
    return port;
  }

  test_support::TempDir dir_;
  const std::string app_;
  MServer server_;
};

struct HttpCase {
  const char* name;
  const char* method;
  const char* target;
  int status;
  std::optional<std::string> content_type;
  std::optional<std::string> body;
};

// Names the case in test listings.
void PrintTo(const HttpCase& c, std::ostream* os) { *os << c.name; }

class MServerHttpTest : public MServerTest, public testing::WithParamInterface<HttpCase> {};

TEST_P(MServerHttpTest, AnswersAsTheTableSays) {
  const HttpCase& expected = GetParam();
  const int port = Start(2);
  testing::internal::CaptureStdout();
  const Response response = Exchange(port, expected.method, expected.target);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "no exception lines for ordinary requests";
  EXPECT_EQ(response.status, expected.status);
  EXPECT_EQ(test_support::HeaderValue(response.head, "Content-Type"), expected.content_type);
  EXPECT_EQ(test_support::HeaderValue(response.head, "Location"), std::nullopt);
  if (expected.body) {
    EXPECT_EQ(response.body, *expected.body);
  }
}

const HttpCase kHttpCases[] = {
    {"Index", "GET", "/index.html", 200, "text/html", kIndex},
    {"QueryIsCutOffForThePath", "GET", "/index.html?v=2", 200, "text/html", kIndex},
    {"TypeComesFromTheWholeTarget", "GET", "/logo.png?x=.jpg", 200, "image/jpeg", kPng},
    {"Png", "GET", "/logo.png", 200, "image/png", kPng},
    {"Htm", "GET", "/dir/page.htm", 200, "text/html", "page"},
    {"ScriptHasNoType", "GET", "/main.js", 200, std::nullopt, "main();"},
    {"StyleHasNoType", "GET", "/style.css", 200, std::nullopt, "body{}"},
    {"Missing", "GET", "/missing.html", 404, std::nullopt, ""},
    {"ParentOfTheFolder", "GET", "/../Info.plist", 404, std::nullopt, ""},
    {"ParentOfAParent", "GET", "/a/../../x", 404, std::nullopt, ""},
    {"AnyParentSegment", "GET", "/a/../index.html", 404, std::nullopt, ""},
    {"EncodedDotsAreNotDecoded", "GET", "/%2e%2e/Info.plist", 404, std::nullopt, ""},
    {"EncodedDotsNameAFile", "GET", "/%2e%2e", 200, std::nullopt, "literal dots"},
    {"LinkInsideTheFolder", "GET", "/inside.html", 200, "text/html", kIndex},
    {"LinkLeavingTheFolder", "GET", "/outside.html", 404, std::nullopt, ""},
    {"Directory", "GET", "/dir", 404, std::nullopt, ""},
    {"Root", "GET", "/", 404, std::nullopt, ""},
    {"PostIsRedirectedNowhere", "POST", "/anything", 302, std::nullopt, ""},
    {"OtherMethodsAreLeftToTheLibrary", "PUT", "/index.html", 500, std::nullopt, std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Requests, MServerHttpTest, testing::ValuesIn(kHttpCases),
                         [](const testing::TestParamInfo<HttpCase>& info) { return info.param.name; });

TEST(ServedFileTest, TargetMustBeginWithASlash) {
  test_support::TempDir dir;
  WriteFile(dir.Child("index.html"), kIndex);
  EXPECT_EQ(ResolveServedFile(dir.path(), "index.html"), std::nullopt);
  EXPECT_EQ(ResolveServedFile(dir.path(), ""), std::nullopt);
  EXPECT_TRUE(ResolveServedFile(dir.path(), "/./index.html"));
}

TEST_F(MServerTest, EchoesTextAsTextAndBinaryAsBinary) {
  using websocketpp::frame::opcode::binary;
  using websocketpp::frame::opcode::text;
  const std::vector<server_test::Message> sent = {{text, "hello"}, {binary, std::string("\0\x01\xff", 3)}};
  EXPECT_EQ(server_test::WebSocketRoundTrip(Start(2), sent), sent);
}

TEST_F(MServerTest, AcceptedSocketsSendSmallAnswersAtOnce) {
  test_support::UniqueFd connection = test_support::ConnectLoopback(Start(1));
  ASSERT_TRUE(connection);
  // The server sets the option on its own thread once it has accepted.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  std::optional<int> no_delay;
  while ((no_delay = ServerEndNoDelay(connection.get())) != 1 && std::chrono::steady_clock::now() < give_up)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(no_delay, 1);
}

TEST_F(MServerTest, BusyPortShowsTheAlertAndGivesZero) {
  test_support::LoopbackListener holder;
  platform::desktop::AlertRecorder recorder;
  testing::internal::CaptureStderr();
  EXPECT_EQ(server_.Start(2, holder.port()), 0);
  testing::internal::GetCapturedStderr();
  const std::vector<platform::desktop::Alert> alerts = recorder.alerts();
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0].messageText(), "提示");
  EXPECT_EQ(alerts[0].informativeText(), "端口被占用，请检查后重新打开");
  EXPECT_EQ(alerts[0].buttonTitles(), std::vector<std::string>{"确定"});
  EXPECT_TRUE(server_.Stop());
}

TEST_F(MServerTest, ManyConcurrentGetsAreAnsweredWhole) {
  std::string big(512 * 1024, '\0');
  for (size_t i = 0; i < big.size(); ++i)
    big[i] = static_cast<char>(i * 7919 % 251);
  WriteFile(app_ + "/big.png", big);
  const int port = Start(10);
  constexpr int kClients = 10;
  constexpr int kRequestsEach = 10;
  std::vector<int> whole(kClients, 0);
  std::vector<std::thread> clients;
  for (int c = 0; c < kClients; ++c) {
    clients.emplace_back([&, c] {
      for (int r = 0; r < kRequestsEach; ++r) {
        const Response response = Exchange(port, "GET", "/big.png?client=" + std::to_string(c));
        whole[c] += response.status == 200 && response.body == big;
      }
    });
  }
  for (std::thread& client : clients)
    client.join();
  EXPECT_EQ(whole, std::vector<int>(kClients, kRequestsEach));
}

TEST_F(MServerTest, StopEndsListeningAndASecondStopIsHarmless) {
  const int port = Start(3);
  EXPECT_EQ(Exchange(port, "GET", "/index.html").status, 200);
  testing::internal::CaptureStdout();
  EXPECT_TRUE(server_.Stop());
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_FALSE(test_support::ConnectLoopback(port));
  testing::internal::CaptureStdout();
  EXPECT_TRUE(server_.Stop());
  EXPECT_EQ(testing::internal::GetCapturedStdout().rfind("exception: ", 0), 0u);
}

}  // namespace
