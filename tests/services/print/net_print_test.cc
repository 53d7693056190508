// Network printing against a fake printer on loopback, one address per test.
#include <gtest/gtest.h>

#include <optional>
#include <random>

#include "services/netprint/net_printer_dispatch.h"
#include "services/print/print_handler.h"
#include "tests/services/print/fake_net_printer.h"
#include "tests/support/recording_browser.h"

namespace {

using client::NetPrint::NetPrintSettings;
using test_support::FakeNetPrinter;
using test_support::RecordingBrowser;

// The explicit length leaves out the terminating zero, so that kProbe + "AB" equals the five bytes
// the fake printer records.
const std::string kProbe("\x10\x04\x01", 3);

NetPrintSettings Settings(int port) {
  NetPrintSettings settings;
  settings.port = port;
  settings.connect_wait = std::chrono::milliseconds(1000);
  settings.probe_wait = std::chrono::milliseconds(300);
  settings.reply_wait = std::chrono::milliseconds(300);
  // Long enough for a printer that reads on a loaded machine.
  settings.send_progress_wait = std::chrono::milliseconds(5000);
  return settings;
}

// The script expected in the page: "t1" and true give print_message("t1","print success","s",1);
// and the "s" is the scope that Push passes. Nothing is escaped here, so tokens must not need it.
std::string PrintMessage(const std::string& tokenid, bool ok) {
  return "print_message(\"" + tokenid + "\",\"" + (ok ? "print success" : "cannot connect printer") + "\",\"s\"," +
         (ok ? "1" : "0") + ");";
}

// 16 MiB, far more than the fake printer takes in before it closes or stalls, so the send is still
// under way at that moment. The fixed seed gives the same bytes on each run, and random content
// makes a lost, repeated or swapped piece show up in a comparison.
std::string LargeJob() {
  std::mt19937 random(7);
  std::string job(16 << 20, '\0');
  for (char& c : job)
    c = static_cast<char>(random());
  return job;
}

// Jobs pushed as the handler pushes them, reports recorded.
class NetJobs {
 public:
  NetJobs(const std::string& ip, int port) : NetJobs(ip, Settings(port)) {}
  NetJobs(const std::string& ip, const NetPrintSettings& settings) : m_ip(ip) { m_dispatch.emplace(settings); }

  // In these tests a job pushed with a messageid is also followed by a NetReceiveDate report,
  // while one left at -1 brings only its print_message.
  void Push(const std::string& bytes, const std::string& tokenid, int messageid = -1) {
    m_dispatch->PushScopeToIP(m_ip, reinterpret_cast<const unsigned char*>(bytes.data()),
                             static_cast<int>(bytes.size()), nullptr, m_browser, messageid, tokenid, "s");
  }
  // The reports once `count` have come; the workers are stopped first, so
  // no later one can slip in.
  std::vector<std::string> Reports(size_t count) {
    EXPECT_TRUE(m_browser->frame()->WaitForScripts(count));
    // Push uses m_dispatch unchecked, so nothing may be pushed after this; Reports is the last
    // call on a NetJobs.
    m_dispatch.reset();
    return m_browser->frame()->Scripts();
  }

 private:
  const std::string m_ip;
  CefRefPtr<RecordingBrowser> m_browser = new RecordingBrowser();
  // Optional so that Reports can destroy it early. Declared after m_browser, it is otherwise
  // destroyed before it.
  std::optional<client::NetPrintDispatch::NetPrinterDispatch> m_dispatch;
};

// The number must match exactly, so one connection too many makes the wait time out instead of
// passing. `count` must be at least 1, as back() needs an element.
bool Ended(const std::vector<FakeNetPrinter::Connection>& connections, size_t count) {
  return connections.size() == count && connections.back().ended;
}

// With the probe's answer held back, a test can push several jobs before the first one is sent, so
// they share a stretch without depending on timing.
FakeNetPrinter::Behaviour HoldingStatus() {
  FakeNetPrinter::Behaviour behaviour;
  behaviour.hold_status = true;
  return behaviour;
}

TEST(NetPrintTest, OrdersOfOneStretchShareOneProbedConnection) {
  FakeNetPrinter printer("127.0.0.11", HoldingStatus());
  NetJobs jobs("127.0.0.11", printer.port());
  jobs.Push("AB", "t1");
  jobs.Push("CD", "t2");
  printer.ReleaseStatus();
  EXPECT_EQ(jobs.Reports(2), (std::vector<std::string>{PrintMessage("t1", true), PrintMessage("t2", true)}));
  ASSERT_TRUE(printer.WaitFor([](const auto& c) { return Ended(c, 1); }));
  // The probe stands once, before the first job, and the second job follows without another.
  EXPECT_EQ(printer.Connections()[0].bytes, kProbe + "ABCD");
}

// One job byte with reply_every 1 brings exactly one reply, a double quote. It has to arrive in
// the script as "\"", since a bare quote would end the literal early.
TEST(NetPrintTest, ReplyByteReachesThePageAsAStringLiteral) {
  FakeNetPrinter::Behaviour behaviour;
  behaviour.reply_every = 1;
  behaviour.reply = "\"";
  FakeNetPrinter printer("127.0.0.12", behaviour);
  NetJobs jobs("127.0.0.12", printer.port());
  jobs.Push("J", "t1", 5);
  EXPECT_EQ(jobs.Reports(2), (std::vector<std::string>{PrintMessage("t1", true), "NetReceiveDate(5,\"\\\"\");"}));
}

// The fake printer answers the probe but sends nothing for job data. Each job with an id still
// gets its own report with an empty string, whereas code 3 comes once, after both.
TEST(NetPrintTest, MissingRepliesEndTheStretchWithOneCode3) {
  FakeNetPrinter printer("127.0.0.13", HoldingStatus());
  NetJobs jobs("127.0.0.13", printer.port());
  jobs.Push("A", "t1", 5);
  jobs.Push("B", "t2", 6);
  printer.ReleaseStatus();
  EXPECT_EQ(jobs.Reports(5), (std::vector<std::string>{PrintMessage("t1", true), "NetReceiveDate(5,\"\");",
                                                       PrintMessage("t2", true), "NetReceiveDate(6,\"\");",
                                                       "check_netprint(3,\"can't receive date from print\");"}));
}

// The cases are a wrong status byte, no status byte, a port that refuses connections and an empty
// address. The first two connect and fail at the probe with code 10; the others get no connection
// and give code 1.
TEST(NetPrintTest, PeersThatAreNoPrintersFailTheJob) {
  struct Case {
    const char* address;
    std::optional<char> status;  // Answer to the probe.
    bool listening;
    int code;
    const char* text;
  } cases[] = {
      {"127.0.0.14", '\0', true, 10, "this ip isn't net printer"},
      {"127.0.0.15", std::nullopt, true, 10, "this ip isn't net printer"},
      {"127.0.0.16", '\x16', false, 1, "net can't connect"},
      {"", '\x16', false, 1, "net can't connect"},
  };
  for (const Case& c : cases) {
    FakeNetPrinter::Behaviour behaviour;
    behaviour.status = c.status;
    std::optional<FakeNetPrinter> printer;
    // Stays in use only for the empty address, where there is no host to connect to.
    int port = 9;
    if (c.listening)
      port = printer.emplace(c.address, behaviour).port();
    else if (*c.address)
      port = test_support::RefusedPort(c.address);
    NetJobs jobs(c.address, port);
    jobs.Push("A", "t1");
    const std::string check = "check_netprint(" + std::to_string(c.code) + ",\"" + c.text + "\");";
    // The check report comes twice, before and after the job's own failure report.
    EXPECT_EQ(jobs.Reports(3), (std::vector<std::string>{check, PrintMessage("t1", false), check})) << c.address;
  }
}

TEST(NetPrintTest, JobsQueuedBehindAFailedConnectAreStillReported) {
  FakeNetPrinter::Behaviour silent;
  silent.status = std::nullopt;
  FakeNetPrinter printer("127.0.0.18", silent);
  NetJobs jobs("127.0.0.18", printer.port());
  jobs.Push("A", "t1");
  // The second job comes while the first one's probe goes unanswered.
  ASSERT_TRUE(printer.WaitFor([](const auto& c) { return c.size() == 1 && c[0].bytes == kProbe; }));
  jobs.Push("B", "t2");
  const std::string check = "check_netprint(10,\"this ip isn't net printer\");";
  // A check report follows each failed job and one more precedes them, so two jobs make five
  // reports.
  EXPECT_EQ(jobs.Reports(5),
            (std::vector<std::string>{check, PrintMessage("t1", false), check, PrintMessage("t2", false), check}));
}

TEST(NetPrintTest, PeerClosingBetweenJobsGetsANewCheckedConnection) {
  FakeNetPrinter::Behaviour behaviour = HoldingStatus();
  // The single byte of job "A" reaches this limit, so the first connection closes after it. The
  // second has index 1, which is not below connections_to_close, and stays open.
  behaviour.close_after = 1;
  behaviour.connections_to_close = 1;
  FakeNetPrinter printer("127.0.0.19", behaviour);
  NetJobs jobs("127.0.0.19", printer.port());
  // The first job waits for a reply, so the peer has closed before the
  // second job would reuse the connection.
  jobs.Push("A", "t1", 7);
  jobs.Push("B", "t2");
  // One release per connection: the first call clears the held one, so the second waits for the
  // probe on the new connection.
  printer.ReleaseStatus();
  printer.ReleaseStatus();
  // The peer closed without replying, hence the empty string for job 7; the second job is printed
  // all the same.
  EXPECT_EQ(jobs.Reports(3),
            (std::vector<std::string>{PrintMessage("t1", true), "NetReceiveDate(7,\"\");", PrintMessage("t2", true)}));
  ASSERT_TRUE(printer.WaitFor([](const auto& c) { return Ended(c, 2); }));
  EXPECT_EQ(printer.Connections()[0].bytes, kProbe + "A");
  EXPECT_EQ(printer.Connections()[1].bytes, kProbe + "B");
}

TEST(NetPrintTest, LargeJobArrivesWholeOnceAndInOrder) {
  FakeNetPrinter printer("127.0.0.23", {});
  NetJobs jobs("127.0.0.23", printer.port());
  const std::string job = LargeJob();
  jobs.Push(job, "t1");
  EXPECT_EQ(jobs.Reports(1), std::vector<std::string>{PrintMessage("t1", true)});
  ASSERT_TRUE(printer.WaitFor([](const auto& c) { return Ended(c, 1); }));
  // Compared inside EXPECT_TRUE so that a failure does not print 16 MiB of binary data.
  EXPECT_TRUE(printer.Connections()[0].bytes == kProbe + job);
}

// Each closed connection is reset after at least 65536 job bytes, in the middle of the send. With
// one such connection the second carries the job from its first byte; with three, the first try
// and both repeats fail.
TEST(NetPrintTest, FailedSendIsRepeatedWholeOnANewConnectionTwiceAtMost) {
  const std::string job = LargeJob();
  for (int closing : {1, 3}) {
    const std::string address = closing == 1 ? "127.0.0.21" : "127.0.0.22";
    FakeNetPrinter::Behaviour behaviour;
    behaviour.close_after = 65536;
    behaviour.reset = true;
    behaviour.connections_to_close = closing;
    FakeNetPrinter printer(address, behaviour);
    NetJobs jobs(address, printer.port());
    jobs.Push(job, "t1");
    if (closing == 1) {
      EXPECT_EQ(jobs.Reports(1), std::vector<std::string>{PrintMessage("t1", true)});
      ASSERT_TRUE(printer.WaitFor([](const auto& c) { return Ended(c, 2); }));
      EXPECT_TRUE(printer.Connections()[1].bytes == kProbe + job);
    } else {
      const std::string check = "check_netprint(1,\"net can't connect\");";
      EXPECT_EQ(jobs.Reports(3), (std::vector<std::string>{check, PrintMessage("t1", false), check}));
      // Three connections and no fourth: the job is given up after the second repeat.
      EXPECT_EQ(printer.Connections().size(), 3u);
    }
  }
}

// The first connection is no longer read after 1000 job bytes, so its buffers fill and the send
// stops making progress. The small job behind it must still print, over a second connection.
TEST(NetPrintTest, APrinterThatStopsReadingFailsTheJobWithCode1AndTheQueueGoesOn) {
  FakeNetPrinter::Behaviour behaviour;
  behaviour.stall_after = 1000;
  FakeNetPrinter printer("127.0.0.24", behaviour);
  NetPrintSettings settings = Settings(printer.port());
  // Shorter than the 5000 ms of Settings, so the test need not wait long for the stalled send to
  // be given up.
  settings.send_progress_wait = std::chrono::milliseconds(300);
  NetJobs jobs("127.0.0.24", settings);
  jobs.Push(LargeJob(), "t1");
  jobs.Push("B", "t2");
  const std::string check = "check_netprint(1,\"net can't connect\");";
  // The first check report comes with the failure, the second only after the job that succeeded.
  EXPECT_EQ(jobs.Reports(4),
            (std::vector<std::string>{check, PrintMessage("t1", false), PrintMessage("t2", true), check}));
  // The stalled connection is never marked as ended, so the wait looks at the second one.
  ASSERT_TRUE(printer.WaitFor([](const auto& c) { return c.size() == 2 && c[1].ended; }));
  EXPECT_EQ(printer.Connections()[1].bytes, kProbe + "B");
}

// Takes the whole path from the query's JSON to the socket: "QUJD" is base64 for "ABC". The order
// names just the address; the port comes from the dispatcher's settings.
TEST(NetPrintTest, NetworkOrderOfAPrintRequestIsPrinted) {
  FakeNetPrinter printer("127.0.0.20", {});
  client::NetPrintDispatch::NetPrinterDispatch dispatch(Settings(printer.port()));
  client::Print::Handler handler(nullptr, nullptr, &dispatch);
  CefRefPtr<RecordingBrowser> browser = new RecordingBrowser();
  CefRefPtr<test_support::RecordingCallback> callback = new test_support::RecordingCallback();
  ASSERT_TRUE(handler.OnQuery(browser, browser->GetMainFrame(), 1,
                              R"({"Printer":{"netprintorder":[{"control":"QUJD","ip":"127.0.0.20","tokenid":"n1",
                                 "messageScope":"m"}]}})",
                              false, callback));
  ASSERT_TRUE(browser->frame()->WaitForScripts(2));
  // The querying frame is also the browser's main frame here, so the handler's echo comes first
  // and the report second.
  EXPECT_EQ(browser->frame()->Scripts()[1], "print_message(\"n1\",\"print success\",\"m\",1);");
  ASSERT_TRUE(printer.WaitFor([](const auto& c) { return Ended(c, 1); }));
  EXPECT_EQ(printer.Connections()[0].bytes, kProbe + "ABC");
}

}  // namespace
