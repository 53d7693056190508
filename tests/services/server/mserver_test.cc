/*
 * Starts MServer inside the test process and talks to it over loopback sockets, covering file
 * requests, WebSocket echo, starting and stopping, timeouts and slow or vanishing clients. The
 * main fixture builds an app folder in a temporary directory with files beside it, so a test can
 * tell a refused path from an absent one. Most tests start the server on a free port, exchange
 * requests and compare status, headers and body. Because client and server share a process, some
 * tests also inspect its descriptors and memory to see what the server holds.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <stdio.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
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
using test_support::UniqueFd;
using test_support::WriteFile;

const std::string kIndex = "<html>index</html>";
// The length is given because the data contains zero bytes; without it the string would end after
// the eight signature bytes.
const std::string kPng = std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);

// The port the kernel gave to this end of the connection, in host byte order, or 0 when the call
// fails, since the address starts zeroed.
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
  // The server's end is the socket whose peer port equals the client's own port. The client's own
  // descriptor does not match, as its peer is the server's listening port.
  const int client_port = LocalPort(client_fd);
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
    const int fd = std::stoi(entry.path().filename().string());
    sockaddr_in peer = {};
    socklen_t length = sizeof(peer);
    // Files, pipes and listening sockets fail getpeername and are passed over.
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0 || peer.sin_family != AF_INET ||
        ntohs(peer.sin_port) != client_port)
      continue;
    int value = 0;
    // getpeername has overwritten length with the address size, so it is set again for the int.
    length = sizeof(value);
    if (getsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &value, &length) == 0)
      return value;
  }
  // Nothing matches until the server has accepted the connection, so callers may have to ask
  // again.
  return std::nullopt;
}

// Whether the server, running in this process, still holds its end of the
// connection whose client end is `client_fd`.
bool ServerHoldsItsEnd(int client_fd) {
  // The client's end must still be open, because its port is the only clue to the server's end.
  const int client_port = LocalPort(client_fd);
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
    const int fd = std::stoi(entry.path().filename().string());
    sockaddr_in peer = {};
    socklen_t length = sizeof(peer);
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) == 0 && peer.sin_family == AF_INET &&
        ntohs(peer.sin_port) == client_port)
      return true;
  }
  return false;
}

// Gives repeatable contents in which a lost or misplaced block shows. The bytes repeat every 251
// positions, and no power-of-two block size is a multiple of 251: a shift by 4096 bytes moves the
// pattern by 80. Seeds that differ by less than 251 give files that differ at every byte.
std::string Pattern(size_t size, int seed) {
  std::string content(size, '\0');
  for (size_t i = 0; i < size; ++i)
    content[i] = static_cast<char>((i * 7919 + static_cast<size_t>(seed)) % 251);
  return content;
}

// A client that reads slowly: a receive buffer of a few kilobytes, set before
// connecting so the window stays small.
UniqueFd ConnectSlowReader(int port) {
  UniqueFd connection(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  const int buffer = 4096;
  setsockopt(connection.get(), SOL_SOCKET, SO_RCVBUF, &buffer, sizeof(buffer));
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // On failure the result is an empty descriptor, which callers check before they use it.
  if (connect(connection.get(), reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
    return UniqueFd();
  server_test::BoundReads(connection.get());
  return connection;
}

// No Connection header is sent, so a test that reads to the end depends on the server to close.
std::string Get(const std::string& target) { return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"; }

// Reads until the end of the head; empty when the server sent none.
std::string ReadHead(int fd) {
  // Reads one byte at a time so that nothing of the body is consumed; a later read starts exactly
  // at its first byte.
  std::string data;
  char byte;
  while (data.find("\r\n\r\n") == std::string::npos && recv(fd, &byte, 1, 0) == 1)
    data += byte;
  return data;
}

// The second number in statm is the resident size in pages, hence the multiplication by the page
// size.
size_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  size_t pages = 0;
  size_t resident = 0;
  statm >> pages >> resident;
  return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

// An app folder with a neighbour that must never be served.
class MServerTest : public testing::Test {
 protected:
  // Members are built in declaration order and destroyed in reverse, so app_ can use dir_, and the
  // server is gone before its folder is removed.
  MServerTest() : app_(dir_.Child("app")), server_(app_) {
    fs::create_directories(app_ + "/dir");
    fs::create_directories(app_ + "/a");
    WriteFile(app_ + "/index.html", kIndex);
    WriteFile(app_ + "/logo.png", kPng);
    WriteFile(app_ + "/main.js", "main();");
    WriteFile(app_ + "/style.css", "body{}");
    WriteFile(app_ + "/dir/page.htm", "page");
    // A file whose name is literally "%2e%2e", to show that a target's escapes are not decoded.
    WriteFile(app_ + "/%2e%2e", "literal dots");
    fs::create_symlink("index.html", app_ + "/inside.html");
    fs::create_symlink("../secret.html", app_ + "/outside.html");
    // These files exist outside the folder, so a 404 for them means refusal and not mere absence.
    WriteFile(dir_.Child("secret.html"), "secret");
    WriteFile(dir_.Child("Info.plist"), "plist");
    WriteFile(dir_.Child("x"), "x");
  }

  int Start(int threads) {
    // Port 0 asks the system for a free port, and the result is the port actually bound.
    const int port = server_.Start(threads, 0);
    EXPECT_GT(port, 0);
    return port;
  }

  test_support::TempDir dir_;
  const std::string app_;
  MServer server_;
};

// An empty content_type means that the header must be absent, while an empty body means that the
// body is not compared.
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
  // The server prints its exceptions to standard output, so the capture surrounds the whole
  // exchange.
  testing::internal::CaptureStdout();
  const Response response = Exchange(port, expected.method, expected.target);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "no exception lines for ordinary requests";
  EXPECT_EQ(response.status, expected.status);
  EXPECT_EQ(test_support::HeaderValue(response.head, "Content-Type"), expected.content_type);
  EXPECT_EQ(test_support::HeaderValue(response.head, "Connection"), "close") << "it keeps no connection open";
  // This holds for the 302 answer too, which gives no place to go.
  EXPECT_EQ(test_support::HeaderValue(response.head, "Location"), std::nullopt);
  if (expected.body) {
    EXPECT_EQ(response.body, *expected.body);
  }
}

// The file comes from the target up to the question mark, but the type from the end of the whole
// target, so "/logo.png?x=.jpg" sends the PNG as image/jpeg. A ".." segment is refused even where
// it would stay inside, as in "/a/../index.html". The table copies kIndex and kPng while statics
// are initialised, so they must stay defined above it.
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

// The case name becomes part of the test name, so gtest requires it to be unique and free of
// spaces.
INSTANTIATE_TEST_SUITE_P(Requests, MServerHttpTest, testing::ValuesIn(kHttpCases),
                         [](const testing::TestParamInfo<HttpCase>& info) { return info.param.name; });

TEST(ServedFileTest, TargetMustBeginWithASlash) {
  test_support::TempDir dir;
  // The file exists, so the two refusals below come from the missing slash alone.
  WriteFile(dir.Child("index.html"), kIndex);
  EXPECT_FALSE(OpenServedFile(dir.path(), "index.html"));
  EXPECT_FALSE(OpenServedFile(dir.path(), ""));
  // Unlike "..", a single dot segment is accepted.
  EXPECT_TRUE(OpenServedFile(dir.path(), "/./index.html"));
}

TEST_F(MServerTest, EchoesTextAsTextAndBinaryAsBinary) {
  using websocketpp::frame::opcode::binary;
  using websocketpp::frame::opcode::text;
  // The binary message holds a zero byte and a byte that is not valid UTF-8, so it comes back
  // equal only if it is neither cut short nor sent as text.
  const std::vector<server_test::Message> sent = {{text, "hello"}, {binary, std::string("\0\x01\xff", 3)}};
  EXPECT_EQ(server_test::WebSocketRoundTrip(Start(2), sent), sent);
}

TEST_F(MServerTest, AcceptedSocketsSendSmallAnswersAtOnce) {
  test_support::UniqueFd connection = test_support::ConnectLoopback(Start(1));
  ASSERT_TRUE(connection);
  // The server sets the option on its own thread once it has accepted.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  std::optional<int> no_delay;
  // The loop goes on both while no server socket is found and while the option is still 0, and
  // gives up after ten seconds.
  while ((no_delay = ServerEndNoDelay(connection.get())) != 1 && std::chrono::steady_clock::now() < give_up)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(no_delay, 1);
}

TEST_F(MServerTest, BusyPortShowsTheAlertAndGivesZero) {
  // The listener holds its port throughout the test, so the server's attempt to listen there has
  // to fail.
  test_support::LoopbackListener holder;
  platform::desktop::AlertRecorder recorder;
  testing::internal::CaptureStderr();
  EXPECT_EQ(server_.Start(2, holder.port()), 0);
  // The captured text is dropped; only the alert and the result matter here.
  testing::internal::GetCapturedStderr();
  const std::vector<platform::desktop::Alert> alerts = recorder.alerts();
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0].messageText(), "提示");
  EXPECT_EQ(alerts[0].informativeText(), "端口被占用，请检查后重新打开");
  EXPECT_EQ(alerts[0].buttonTitles(), std::vector<std::string>{"确定"});
  // Stop gives true even though the server never came to listen.
  EXPECT_TRUE(server_.Stop());
}

TEST_F(MServerTest, ManyConcurrentGetsAreAnsweredWhole) {
  std::string big(512 * 1024, '\0');
  for (size_t i = 0; i < big.size(); ++i)
    big[i] = static_cast<char>(i * 7919 % 251);
  WriteFile(app_ + "/big.png", big);
  const int port = Start(10);
  // As many clients as server threads, each asking ten times for 512 KB, so large answers overlap.
  constexpr int kClients = 10;
  constexpr int kRequestsEach = 10;
  // Each client thread writes only its own element, so no lock is needed, and the counts are read
  // after the joins.
  std::vector<int> whole(kClients, 0);
  std::vector<std::thread> clients;
  for (int c = 0; c < kClients; ++c) {
    // c is captured by value because the loop changes it while the threads run.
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
  // The second Stop still gives true but prints a line starting with "exception: ", where the
  // first printed nothing.
  testing::internal::CaptureStdout();
  EXPECT_TRUE(server_.Stop());
  EXPECT_EQ(testing::internal::GetCapturedStdout().rfind("exception: ", 0), 0u);
}

TEST_F(MServerTest, ATargetHoldingNulNamesNoFile) {
  // The 16 characters include the zero byte. Cut there, the path would name the existing
  // index.html, so the 404 shows that the whole target was considered.
  const Response response = Exchange(Start(1), "GET", std::string("/index.html\0.png", 16));
  EXPECT_EQ(response.status, 404);
  EXPECT_EQ(response.body, "");
}

TEST_F(MServerTest, AFileWhoseOpenWouldWaitIsRefusedAndTheServerGoesOn) {
  // Opening a pipe for reading normally waits for a writer, and none ever comes here.
  ASSERT_EQ(mkfifo((app_ + "/pipe.html").c_str(), 0644), 0);
  const int port = Start(2);
  // Ten requests against two threads: if an open waited, both threads would be stuck and the last
  // request below would go unanswered.
  constexpr int kClients = 10;
  std::vector<int> statuses(kClients);
  std::vector<std::thread> clients;
  for (int c = 0; c < kClients; ++c)
    clients.emplace_back([&, c] { statuses[c] = Exchange(port, "GET", "/pipe.html").status; });
  for (std::thread& client : clients)
    client.join();
  EXPECT_EQ(statuses, std::vector<int>(kClients, 404));
  EXPECT_EQ(Exchange(port, "GET", "/index.html").status, 200);
}

// The folder's "swap" is a folder of its own one moment and a link to the
// folder's neighbour the next, while clients ask for a file beneath it.
TEST_F(MServerTest, AFolderSwappedForALinkNeverServesWhatLiesOutside) {
  fs::create_directories(dir_.Child("outside"));
  WriteFile(dir_.Child("outside/x.html"), "outside");
  fs::create_directories(app_ + "/swap");
  WriteFile(app_ + "/swap/x.html", "inside");
  // The link lies outside "swap" at first; the exchange below puts it in that place and moves the
  // real folder to "spare".
  fs::create_symlink("../outside", app_ + "/spare");
  const int port = Start(4);
  std::atomic<bool> done{false};
  std::thread swapper([&] {
    // RENAME_EXCHANGE trades the two names in one step, so "swap" exists at every moment, either
    // as the folder or as the link.
    while (!done)
      renameat2(AT_FDCWD, (app_ + "/swap").c_str(), AT_FDCWD, (app_ + "/spare").c_str(), RENAME_EXCHANGE);
  });
  constexpr int kClients = 8;
  constexpr int kRequestsEach = 2500;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  std::atomic<int> leaks{0};
  std::atomic<int> inside{0};
  std::vector<std::thread> clients;
  for (int c = 0; c < kClients; ++c) {
    clients.emplace_back([&] {
      // Clients stop at the first leak or after twenty seconds, so a slow machine makes fewer
      // requests instead of failing.
      for (int r = 0; r < kRequestsEach && leaks == 0 && std::chrono::steady_clock::now() < give_up; ++r) {
        const std::string body = Exchange(port, "GET", "/swap/x.html").body;
        // A refused request has neither body and counts for nothing, which is a proper answer
        // while the link is in place.
        leaks += body == "outside";
        inside += body == "inside";
      }
    });
  }
  for (std::thread& client : clients)
    client.join();
  // The swapping goes on until all clients have finished, so no request runs against a settled
  // folder.
  done = true;
  swapper.join();
  EXPECT_EQ(leaks, 0);
  // Without this check, a server that refused everything would pass.
  EXPECT_GT(inside, 0) << "the folder was served while it was one";
}

TEST_F(MServerTest, AnAnswerReadSlowlyRunsToItsEndPastTheRequestTimeout) {
  const std::string big = Pattern(16 << 20, 1);
  WriteFile(app_ + "/big.js", big);
  ServerSettings settings;
  settings.m_openHandshakeTimeout = 100;
  // A server of its own, because the settings are given at construction; the fixture's server is
  // not started.
  MServer server(app_, settings);
  const int port = server.Start(2, 0);
  UniqueFd reader = ConnectSlowReader(port);
  ASSERT_TRUE(reader);
  ASSERT_TRUE(test_support::SendAll(reader.get(), Get("/big.js")));
  // Nothing is read during this pause, and with a window of a few kilobytes most of the 16 MB is
  // still to be sent when the timeout passes.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // Five times the timeout.
  const std::string raw = test_support::ReadUntilClosed(reader.get());
  const size_t head_end = raw.find("\r\n\r\n");
  ASSERT_NE(head_end, std::string::npos);
  // The two extra characters keep the line end of the last header.
  EXPECT_EQ(test_support::HeaderValue(raw.substr(0, head_end + 2), "Content-Length"), std::to_string(big.size()));
  EXPECT_EQ(raw.size() - head_end - 4, big.size());
  // Compared inside EXPECT_TRUE so that a failure does not print megabytes of data.
  EXPECT_TRUE(raw.compare(head_end + 4, std::string::npos, big) == 0);
}

TEST_F(MServerTest, IdleConnectionsAreStillTimedOut) {
  ServerSettings settings;
  settings.m_openHandshakeTimeout = 100;
  MServer server(app_, settings);
  UniqueFd idle = test_support::ConnectLoopback(server.Start(2, 0));
  ASSERT_TRUE(idle);
  server_test::BoundReads(idle.get());
  // The client has sent nothing, so an empty result means that the server closed without an
  // answer.
  EXPECT_EQ(test_support::ReadUntilClosed(idle.get()), "");
}

TEST_F(MServerTest, ConcurrentDownloadsOfALargeFileHoldNoCopiesOfIt) {
  constexpr size_t kSize = 16 << 20;
  WriteFile(app_ + "/big.js", Pattern(kSize, 2));
  const int port = Start(4);
  // Measured after the file is written and the server is running, so the growth comes from the
  // downloads.
  const size_t before = ResidentBytes();
  constexpr int kClients = 16;
  std::vector<UniqueFd> readers;
  for (int c = 0; c < kClients; ++c) {
    // Slow readers keep all sixteen answers unfinished at once, so whatever the server holds for
    // them is in memory when it is measured.
    readers.push_back(ConnectSlowReader(port));
    ASSERT_TRUE(readers.back());
    ASSERT_TRUE(test_support::SendAll(readers.back().get(), Get("/big.js")));
  }
  // Each answer has begun once its head has come.
  for (const UniqueFd& reader : readers)
    ASSERT_NE(ReadHead(reader.get()), "");
  const size_t grown = ResidentBytes() - std::min(before, ResidentBytes());
  // A copy for each download would take 16 times 16 MB, or 256 MB; the limit is 32 MB.
  EXPECT_LT(grown, 2 * kSize) << "bytes held for " << kClients << " downloads of " << kSize;
}

// The test process, unlike the application, does not ignore SIGPIPE.
TEST_F(MServerTest, AReaderThatGoesMidAnswerLeavesTheProcessAndTheServerRunning) {
  // SIGPIPE ends a process by default, so a write to a departed reader that raised it would end
  // the whole test run.
  WriteFile(app_ + "/big.js", Pattern(16 << 20, 5));
  const int port = Start(2);
  for (int round = 0; round < 4; ++round) {
    UniqueFd reader = ConnectSlowReader(port);
    ASSERT_TRUE(reader);
    ASSERT_TRUE(test_support::SendAll(reader.get(), Get("/big.js")));
    ASSERT_NE(ReadHead(reader.get()), "");
    // Nothing left unread: the close is a plain end, and the server learns
    // that the reader has gone only from its next writes.
    char drained[65536];
    // MSG_DONTWAIT makes the loop stop as soon as the buffer is empty instead of waiting for more
    // of the answer.
    while (recv(reader.get(), drained, sizeof(drained), MSG_DONTWAIT) > 0) {
    }
  }
  EXPECT_EQ(Exchange(port, "GET", "/index.html").status, 200);
}

TEST_F(MServerTest, AFileReplacedAsTheHotUpdateDoesIsServedNewWhileABegunAnswerEndsOld) {
  const std::string old_version = Pattern(8 << 20, 3);
  const std::string new_version = Pattern(8 << 20, 4);
  WriteFile(app_ + "/app.js", old_version);
  const int port = Start(2);
  UniqueFd reader = ConnectSlowReader(port);
  ASSERT_TRUE(reader);
  ASSERT_TRUE(test_support::SendAll(reader.get(), Get("/app.js")));
  // The head proves that the server has begun on the old file before it is replaced.
  ASSERT_NE(ReadHead(reader.get()), "");
  WriteFile(app_ + "/app.js.download", new_version);
  // A rename gives the name to the new file, while the server's open descriptor still refers to
  // the old one, so the begun answer can finish unchanged.
  fs::rename(app_ + "/app.js.download", app_ + "/app.js");
  EXPECT_TRUE(Exchange(port, "GET", "/app.js").body == new_version);
  // ReadHead took only the head, so the rest of the stream is exactly the old body.
  EXPECT_TRUE(test_support::ReadUntilClosed(reader.get()) == old_version);
}

TEST_F(MServerTest, ASetUpFailureOtherThanTheListenIsPrintedAndGivesThePortAllTheSame) {
  const int port = Start(2);
  testing::internal::CaptureStdout();
  // Starting a running server again fails before it listens. Unlike a busy port, which gives 0,
  // this returns the requested port and prints the exception.
  EXPECT_EQ(server_.Start(2, port), port);
  EXPECT_EQ(testing::internal::GetCapturedStdout().rfind("exception: ", 0), 0u);
  EXPECT_EQ(Exchange(port, "GET", "/index.html").status, 200) << "the running server goes on";
}

TEST_F(MServerTest, WithoutAFolderNothingIsServed) {
  MServer server(std::nullopt);
  const int port = server.Start(1, 0);
  EXPECT_EQ(Exchange(port, "GET", "/index.html").status, 404);
  // The second target spells out the full path of an existing file, which would be found if a
  // missing folder were treated as the root of the file system.
  EXPECT_EQ(Exchange(port, "GET", "/" + app_ + "/index.html").status, 404);
}

// A WebSocket client on a plain socket, so that it can stop reading.
class RawWebSocket {
 public:
  explicit RawWebSocket(int port) : socket_(ConnectSlowReader(port)) {
    const std::string request =
        "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
        "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
    // The steps run in order and stop at the first failure, so open_ is true only after a 101
    // answer.
    open_ = socket_ && test_support::SendAll(socket_.get(), request) &&
            ReadHead(socket_.get()).rfind("HTTP/1.1 101", 0) == 0;
    // With this limit a blocked send fails after two seconds, which is how SendBinary notices that
    // the server has stopped reading.
    timeval limit = {2, 0};
    setsockopt(socket_.get(), SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof(limit));
  }
  bool open() const { return open_; }
  int fd() const { return socket_.get(); }

  // False once the server takes no more within two seconds.
  bool SendBinary(const std::string& payload) {
    // The protocol requires the shortest length form that fits, so this 64-bit form suits payloads
    // above 65535 bytes only.
    std::string frame = "\x82\xff";  // Final binary frame, masked, 64-bit length.
    // The length goes out with its highest byte first: 65536 becomes 00 00 00 00 00 01 00 00.
    for (int shift = 56; shift >= 0; shift -= 8)
      frame += static_cast<char>((payload.size() >> shift) & 0xff);
    frame += std::string(4, '\0');  // A mask of zeros leaves the payload as it is.
    return test_support::SendAll(socket_.get(), frame + payload);
  }

  struct Ending {
    // Summed from the lengths in the frame headers, so a last frame that was cut off counts in
    // full.
    size_t payload_bytes = 0;
    int close_code = 0;  // None came.
    bool reset = false;
  };
  // The server's frames until it ends the connection. A server that closes
  // while the client's frames are still arriving resets the connection, and
  // the last of what it sent may be lost with it.
  Ending ReadToTheEnd() {
    server_test::BoundReads(socket_.get(), std::chrono::seconds(20));
    std::string data;
    Ending ending;
    char chunk[65536];
    ssize_t received;
    // An interrupted receive is tried again and adds nothing; an end, a timeout or another error
    // leaves the loop.
    while ((received = recv(socket_.get(), chunk, sizeof(chunk), 0)) > 0 || (received < 0 && errno == EINTR))
      data.append(chunk, static_cast<size_t>(std::max<ssize_t>(received, 0)));
    // errno is read before any other call can change it.
    ending.reset = received < 0 && errno == ECONNRESET;
    for (size_t at = 0; at + 2 <= data.size();) {
      const int opcode = data[at] & 0x0f;
      size_t length = data[at + 1] & 0x7f;
      size_t header = 2;
      // Short lengths sit in the second byte itself, while 126 announces two more length bytes and
      // 127 eight. A 65536-byte echo thus has a ten-byte header, and the next frame starts at at +
      // 65546. Server frames are not masked, so no mask follows.
      const size_t extended = length == 126 ? 2 : length == 127 ? 8 : 0;
      if (extended) {
        length = 0;
        for (size_t i = 0; i < extended && at + 2 + i < data.size(); ++i)
          length = length << 8 | static_cast<unsigned char>(data[at + 2 + i]);
        header += extended;
      }
      // Opcode 8 is the close frame, whose first two payload bytes hold the code, high byte first:
      // 0x03 0xf0 is 3 * 256 + 240 = 1008.
      if (opcode == 8 && length >= 2 && at + header + 2 <= data.size())
        ending.close_code =
            static_cast<unsigned char>(data[at + header]) << 8 | static_cast<unsigned char>(data[at + header + 1]);
      else if (opcode != 8)
        ending.payload_bytes += length;
      at += header + length;
    }
    return ending;
  }

 private:
  UniqueFd socket_;
  bool open_ = false;
};

TEST_F(MServerTest, AWebSocketPeerThatSendsButDoesNotReadIsClosedWith1008AndLetGo) {
  ServerSettings settings;
  // A limit of 256 KB equals four of the 64 KB messages, so the unread echoes exceed it soon after
  // the kernel's buffers are full.
  settings.m_maxPendingSend = 256 << 10;
  MServer server(app_, settings);
  RawWebSocket client(server.Start(2, 0));
  ASSERT_TRUE(client.open());
  const std::string message = Pattern(64 << 10, 5);
  constexpr size_t kMessages = 256;  // 16 MB, far past what the kernel buffers.
  size_t sent = 0;
  // Ends after all the messages or at the first send that fails, whichever comes first.
  while (sent < kMessages && client.SendBinary(message))
    ++sent;
  const RawWebSocket::Ending ending = client.ReadToTheEnd();
  // Only a reset that lost the close frame excuses a missing code; a code that did arrive must be
  // 1008.
  if (!ending.reset || ending.close_code != 0) {
    EXPECT_EQ(ending.close_code, 1008);
  }
  // Fewer bytes came back than were sent, so the server dropped echoes instead of keeping them all
  // for the client.
  EXPECT_LT(ending.payload_bytes, sent * message.size());
  // The client's socket is still open here, which the port lookup needs.
  EXPECT_FALSE(ServerHoldsItsEnd(client.fd())) << "the connection is gone with all it held";
}

}  // namespace
