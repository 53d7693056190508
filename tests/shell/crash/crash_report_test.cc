/*
 * Crashes child processes in several ways and checks the report each one sends and the status it
 * ends with. StartChild forks, installs the crash hooks and runs the trouble, while the parent
 * plays the report server on a loopback port: ReceiveReport takes and answers one report,
 * WaitForExit reaps the child and ExpectReport compares the text. A test that expects a report
 * receives it before it waits for the exit, so that the child gets its answer. The fake serial
 * number and the environment are in place before the fork, so the child finds them there.
 */
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <thread>

#include "platform/desktop/bundle.h"
#include "platform/desktop/exception_handler.h"
#include "platform/hardware/registry.h"
#include "shell/crash/crash_report.h"
#include "shell/crash/exception_delegate.h"
#include "shell/crash/signal_handler.h"
#include "shell/system_util.h"
#include "tests/support/fake_sysfs.h"
#include "tests/support/loopback.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace std::chrono_literals;
using test_support::HttpMessage;

// Longer than the 5 s timeout and 10 s watchdog that Settings gives by default, so a hanging child
// meets its own limits first. Shorter than the 60 s with which two tests put one of those limits
// out of reach.
constexpr auto kWaitBound = 20s;

// The crashes build with sanitizers too: they must reach the hardware, not a
// sanitizer's report.
__attribute__((no_sanitize("undefined"))) void DivideByZero() {
  // volatile keeps the compiler from working out the division beforehand or dropping it, so the
  // processor has to run it.
  volatile int numerator = 7;
  volatile int zero = 0;
  volatile int result = numerator / zero;
  (void)result;
}

// The signal is raised on the second thread while the main thread sits in join.
void DivideByZeroOnAThread() { std::thread(DivideByZero).join(); }

void TouchInvalidMemory() {
  // Address 16 lies in the lowest page, which is normally not mapped, so the write ends in
  // SIGSEGV.
  int* volatile nowhere = reinterpret_cast<int*>(16);
  *nowhere = 1;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winfinite-recursion"
__attribute__((noinline)) int Recurse(int depth) {
  // Each call takes at least 4096 bytes, so an 8 MiB stack lasts for no more than 2048 calls.
  // Reading `frame` after the inner call keeps that from becoming a tail call, which would need no
  // further stack.
  volatile char frame[4096];
  frame[0] = static_cast<char>(depth);
  return Recurse(depth + 1) + frame[0];
}
#pragma GCC diagnostic pop

void OverflowTheStack() { Recurse(0); }

void Abort() { std::abort(); }

// Out of reach of the test framework's own exception handling, as on any
// thread of the application.
void RunUncaught(const std::function<void()>& trouble) noexcept { trouble(); }

// A child process with the crash hooks installed, reporting to a loopback
// listener, and a fake machine whose serial the report carries.
class CrashReportTest : public testing::Test {
 protected:
  // Relies on `sysfs_dir_` being declared ahead of the two members that use its path.
  CrashReportTest() : sysfs_(sysfs_dir_.path()), root_(platform::hardware::kSysfsRootEnvironment, sysfs_dir_.path()) {}

  CrashReportSettings Settings(std::chrono::milliseconds timeout = 5s, std::chrono::milliseconds watchdog = 10s) {
    CrashReportSettings settings;
    settings.host = "127.0.0.1";
    settings.port = listener_.port();
    settings.timeout = timeout;
    settings.watchdog = watchdog;
    return settings;
  }

  pid_t StartChild(const CrashReportSettings& settings, const std::function<void()>& trouble) {
    const pid_t pid = fork();
    if (pid == 0) {
      PrepareCrashReports(settings);
      InstallExceptionDelegate();
      InstallSignalHandler();
      RunUncaught(trouble);
      // Reached when the trouble returns normally. _exit skips the exit handlers and output
      // buffers inherited from the test process, and 0 differs from the status of a reported
      // crash.
      _exit(0);
    }
    return pid;
  }

  // Receives one report and answers it.
  std::optional<HttpMessage> ReceiveReport() {
    std::optional<test_support::UniqueFd> connection = listener_.Accept(kWaitBound);
    if (!connection)
      return std::nullopt;
    std::optional<HttpMessage> report = test_support::ReadHttpMessage(connection->get());
    test_support::SendAll(connection->get(), "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
    return report;
  }

  // The child's exit status; -1 when it had to be killed after the bound,
  // 1000 + the signal when a signal ended it.
  static int WaitForExit(pid_t pid) {
    const auto give_up = std::chrono::steady_clock::now() + kWaitBound;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > give_up) {
        kill(pid, SIGKILL);
        // Collects the killed child, so that it does not stay behind as a zombie.
        waitpid(pid, &status, 0);
        return -1;
      }
      std::this_thread::sleep_for(10ms);
    }
    // Exit statuses end at 255, so adding 1000 keeps signals apart: a child ended by SIGSEGV (11)
    // gives 1011.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
  }

  // Builds the report up to where the symbol lines begin, as those depend on the build. System
  // information and version are read in the parent, which runs the same program on the same
  // machine as the child.
  static std::string ExpectedStart(const std::string& serial, int code, const std::string& summary) {
    return "info=系统:MAC 系统信息:" + GetSystemInfo() + "  SerialNumber:" + serial +
           "  浏览器版本:" + platform::desktop::InfoPlistValue("CFBundleVersion") + "   sig:" + std::to_string(code) +
           "  崩溃简介:" + summary + "  错误信息:";
  }

  static void ExpectReport(const HttpMessage& report, const std::string& expected_start) {
    EXPECT_EQ(report.head.substr(0, report.head.find("\r\n")), "POST /public/debug HTTP/1.1");
    EXPECT_EQ(report.body.substr(0, expected_start.size()), expected_start);
    // The symbol lines follow, run together, the last one whole.
    EXPECT_GT(report.body.size(), expected_start.size());
    EXPECT_EQ(report.body.find('\n'), std::string::npos);
    EXPECT_EQ(report.body.back(), ']');
  }

  test_support::TempDir sysfs_dir_;
  test_support::FakeSysfs sysfs_;
  test_support::ScopedEnv root_;
  test_support::LoopbackListener listener_;
};

struct CrashCase {
  const char* name;
  void (*trouble)();
  // The signal, or the exception's category.
  int code;
  std::string summary;
  std::string serial;
};

void PrintTo(const CrashCase& c, std::ostream* os) { *os << c.name; }

class CrashTest : public CrashReportTest, public testing::WithParamInterface<CrashCase> {};

TEST_P(CrashTest, IsReportedOnceAndEndsTheProcessWith102) {
  const CrashCase& crash = GetParam();
  if (!crash.serial.empty())
    sysfs_.SetPlatformSerial(crash.serial);
  const pid_t child = StartChild(Settings(), crash.trouble);
  const std::optional<HttpMessage> report = ReceiveReport();
  EXPECT_EQ(WaitForExit(child), kCrashExitStatus);
  // The child has ended by now, so a second report would already be waiting at the listener.
  EXPECT_FALSE(listener_.HasPendingConnection());
  // Asserted only after the child has been reaped, so that a missing report leaves no process
  // behind.
  ASSERT_TRUE(report);
  ExpectReport(*report, ExpectedStart(crash.serial, crash.code, crash.summary));
  EXPECT_EQ(test_support::HeaderValue(report->head, "Host"), "127.0.0.1:" + std::to_string(listener_.port()));
}

const CrashCase kCrashCases[] = {
    {"DivisionByZeroOnAThread", DivideByZeroOnAThread, SIGFPE, "", "C02X"},
    {"InvalidMemory", TouchInvalidMemory, SIGSEGV, "", "C02X"},
    {"StackOverflow", OverflowTheStack, SIGSEGV, "", "C02X"},
    {"Abort", Abort, SIGABRT, "", "C02X"},
    {"NoSerialLeavesTheFieldEmpty", Abort, SIGABRT, "", ""},
    {"UncaughtCppException", [] { throw std::runtime_error("boom"); }, platform::desktop::kLogUncaughtExceptionMask,
     "boom", "C02X"},
    // Reported when it was raised, not again when nothing caught it.
    {"UncaughtCocoaException", [] { platform::desktop::RaiseException("NSGenericException", "unhandled"); },
     platform::desktop::kLogOtherExceptionMask, "unhandled", "C02X"},
};

INSTANTIATE_TEST_SUITE_P(Crashes, CrashTest, testing::ValuesIn(kCrashCases),
                         [](const testing::TestParamInfo<CrashCase>& info) { return info.param.name; });

TEST_F(CrashReportTest, SilentEndpointStillEndsTheProcessAfterTheTimeout) {
  // The listener never answers here. With the watchdog at 60 s, beyond the 20 s the test waits,
  // the 200 ms timeout has to end the process.
  const pid_t child = StartChild(Settings(200ms, 60s), Abort);
  EXPECT_EQ(WaitForExit(child), kCrashExitStatus);
}

TEST_F(CrashReportTest, WatchdogEndsAReportThatTakesTooLong) {
  // The limits are swapped: the 60 s timeout is out of reach, so the watchdog has to act.
  const pid_t child = StartChild(Settings(60s, 200ms), Abort);
  EXPECT_EQ(WaitForExit(child), kCrashExitStatus);
}

TEST_F(CrashReportTest, NoHostMeansNoReport) {
  CrashReportSettings settings = Settings();
  settings.host.clear();
  EXPECT_EQ(WaitForExit(StartChild(settings, Abort)), kCrashExitStatus);
  EXPECT_FALSE(listener_.HasPendingConnection());
}

TEST_F(CrashReportTest, BrokenPipeDoesNotEndTheProcess) {
  const pid_t child = StartChild(Settings(), [] {
    int pair[2];
    socketpair(AF_UNIX, SOCK_STREAM, 0, pair);
    close(pair[1]);
    // With SIGPIPE (13) at its default action the write would end the child, and WaitForExit would
    // give 1013. Getting EPIPE instead lets the child go on to StartChild's _exit(0).
    if (write(pair[0], "x", 1) != -1 || errno != EPIPE)
      _exit(1);
  });
  EXPECT_EQ(WaitForExit(child), 0);
  EXPECT_FALSE(listener_.HasPendingConnection());
}

TEST_F(CrashReportTest, CaughtCocoaExceptionIsReportedAndTheProgramGoesOn) {
  sysfs_.SetPlatformSerial("C02X");
  const pid_t child = StartChild(Settings(), [] {
    try {
      platform::desktop::RaiseException("NSInvalidArgumentException", "a & b + c=d");
    } catch (const platform::desktop::Exception&) {
      // 7 is neither the 0 of a normal return nor the crash status, so it shows that the exception
      // was caught here.
      _exit(7);
    }
  });
  const std::optional<HttpMessage> report = ReceiveReport();
  EXPECT_EQ(WaitForExit(child), 7);
  ASSERT_TRUE(report);
  ExpectReport(*report, ExpectedStart("C02X", platform::desktop::kLogOtherExceptionMask, "a & b + c=d"));
}

// A resolver that answers only when the test lets it: the start must not
// wait for it, and a crash that comes first is reported once it has
// answered.
TEST_F(CrashReportTest, AHostStillResolvingHoldsUpNeitherTheStartNorTheReport) {
  // `release` holds the resolver back, and `started` tells the parent that the hooks are
  // installed.
  int release[2], started[2];
  ASSERT_EQ(pipe(release), 0);
  ASSERT_EQ(pipe(started), 0);
  CrashReportSettings settings = Settings();
  settings.resolve = [held = release[0]](const std::string& host, int port) {
    // Blocks until the parent writes a byte. The child has its own copy of the write end, so
    // closing the parent's would not wake it.
    char byte;
    (void)!read(held, &byte, 1);
    return ResolveReportHost(host, port);
  };
  // Forks here instead of in StartChild, because the child has to send its byte between installing
  // the hooks and crashing.
  const pid_t child = fork();
  if (child == 0) {
    PrepareCrashReports(settings);
    InstallExceptionDelegate();
    InstallSignalHandler();
    (void)!write(started[1], "s", 1);
    RunUncaught(Abort);
    _exit(0);
  }
  pollfd start = {started[0], POLLIN, 0};
  // Nothing has been written to `release` yet, so a byte arriving now comes from a start that did
  // not wait for the resolver.
  EXPECT_EQ(poll(&start, 1, 10000), 1) << "the start waited for the resolver";
  (void)!write(release[1], "r", 1);
  const std::optional<HttpMessage> report = ReceiveReport();
  EXPECT_EQ(WaitForExit(child), kCrashExitStatus);
  ASSERT_TRUE(report);
  ExpectReport(*report, ExpectedStart("", SIGABRT, ""));
  for (int fd : {release[0], release[1], started[0], started[1]})
    close(fd);
}

TEST(CrashReportSettingsTest, EnvironmentNamesTheHost) {
  {
    // The inner block ends this override before the next one for the same variable begins.
    test_support::ScopedEnv host(kCrashReportHostEnvironment, "reports.test");
    const CrashReportSettings settings = DefaultCrashReportSettings();
    EXPECT_EQ(settings.host, "reports.test");
    EXPECT_EQ(settings.port, 18080);
    EXPECT_EQ(settings.timeout, 10s);
  }
  // Unbundled, this test has no Info.plist to name one.
  test_support::ScopedEnv host(kCrashReportHostEnvironment, std::nullopt);
  EXPECT_EQ(DefaultCrashReportSettings().host, "");
}

}  // namespace
