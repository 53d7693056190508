#include "shell/crash/crash_report.h"

#include <execinfo.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/desktop/bundle.h"
#include "platform/hardware/registry.h"
#include "shell/crash/decimal_text.h"
#include "shell/system_util.h"

namespace {

constexpr int kMaxStackFrames = 128;
constexpr size_t kMaxSerialLength = 255;
constexpr char kSummaryLabel[] = "  崩溃简介:";
constexpr char kErrorLabel[] = "  错误信息:";

std::atomic<const PreparedCrashReport*> g_prepared{nullptr};

PreparedCrashReport* Prepare(const CrashReportSettings& settings) {
  auto* prepared = new PreparedCrashReport();
  prepared->header_start = "系统:MAC 系统信息:" + GetSystemInfo() + "  SerialNumber:" + getHardwareSerialNumber() +
                           "  浏览器版本:" + platform::desktop::InfoPlistValue("CFBundleVersion") + "   sig:";
  const std::string port = std::to_string(settings.port);
  prepared->request_head = "POST /public/debug HTTP/1.1\r\nHost: " + settings.host + ":" + port +
                           "\r\nContent-Type: application/x-www-form-urlencoded\r\nConnection: close\r\n"
                           "Content-Length: ";
  prepared->timeout = settings.timeout;
  prepared->watchdog = settings.watchdog;
  // The first backtrace loads the unwinder, which allocates: never let that
  // happen inside a signal handler.
  void* frame;
  backtrace(&frame, 1);
  return prepared;
}

// On a thread of its own: the process may well crash before it is done, and
// the report then waits for it.
void ResolveInBackground(PreparedCrashReport* prepared, const CrashReportSettings& settings) {
  if (settings.host.empty()) {
    prepared->address_count.store(0, std::memory_order_release);
    return;
  }
  std::thread([prepared, resolve = settings.resolve, host = settings.host, port = settings.port] {
    const std::vector<ResolvedAddress> found = resolve(host, port);
    const size_t count = std::min(found.size(), prepared->addresses.size());
    std::copy(found.begin(), found.begin() + static_cast<std::ptrdiff_t>(count), prepared->addresses.begin());
    prepared->address_count.store(static_cast<int>(count), std::memory_order_release);
  }).detach();
}

// The number of addresses, once they are in; 0 when they are not by
// `deadline`. Only sleeps and reads an atomic: safe in a signal handler.
int AwaitAddresses(const PreparedCrashReport& prepared, const timespec& deadline) {
  const timespec pause = {0, 5 * 1000 * 1000};
  for (;;) {
    const int count = prepared.address_count.load(std::memory_order_acquire);
    if (count != kCrashReportHostUnresolved)
      return count;
    if (MillisecondsUntil(deadline) == 0)
      return 0;
    nanosleep(&pause, nullptr);
  }
}

// The symbol lines of `frames` in a memory file, and how many bytes they
// hold without their line ends; 0 when no line could be made.
struct SymbolLines {
  int fd;
  size_t size;
};

SymbolLines WriteSymbolLines(void* const* frames, int count) {
  SymbolLines lines = {memfd_create("crash-report-symbols", MFD_CLOEXEC), 0};
  if (lines.fd < 0)
    return lines;
  backtrace_symbols_fd(frames, count, lines.fd);
  char chunk[4096];
  ssize_t read_size;
  for (off_t offset = 0; (read_size = pread(lines.fd, chunk, sizeof(chunk), offset)) > 0; offset += read_size) {
    for (ssize_t i = 0; i < read_size; ++i)
      lines.size += chunk[i] != '\n';
  }
  return lines;
}

}  // namespace

void PrepareCrashReports(const CrashReportSettings& settings) {
  static std::once_flag prepared;
  std::call_once(prepared, [&settings] {
    PreparedCrashReport* report = Prepare(settings);
    ResolveInBackground(report, settings);
    g_prepared = report;
  });
}

const PreparedCrashReport* PreparedCrashReports() { return g_prepared; }

void dumpStack(int code, void**, unsigned int, std::string summary) {
  const PreparedCrashReport* prepared = g_prepared;
  if (!prepared)
    return;
  const timespec deadline = DeadlineAfter(static_cast<long>(prepared->timeout.count()));
  const int address_count = AwaitAddresses(*prepared, deadline);
  if (address_count == 0)
    return;
  void* frames[kMaxStackFrames];
  const int count = backtrace(frames, kMaxStackFrames);
  const SymbolLines lines = WriteSymbolLines(frames, count > 0 ? count : 0);
  if (lines.size > 0) {
    const DecimalText code_text(code);
    const std::string_view parts[] = {"info=",      prepared->header_start, code_text.view(), kSummaryLabel,
                                      summary,      kErrorLabel};
    const ReportBody body = {parts, sizeof(parts) / sizeof(parts[0]), lines.fd, lines.size};
    PostCrashReport(prepared->addresses.data(), static_cast<size_t>(address_count), prepared->request_head, body,
                    deadline);
  }
  if (lines.fd >= 0)
    close(lines.fd);
}

std::string getHardwareSerialNumber() {
  std::string serial = platform::hardware::Registry().PlatformSerialNumber();
  if (serial.size() > kMaxSerialLength)
    serial.resize(kMaxSerialLength);
  return serial;
}
