#include "shell/crash/crash_report.h"

#include <execinfo.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <mutex>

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
  prepared->addresses = ResolveReportHost(settings.host, settings.port);
  prepared->timeout = settings.timeout;
  prepared->watchdog = settings.watchdog;
  // The first backtrace loads the unwinder, which allocates: never let that
  // happen inside a signal handler.
  void* frame;
  backtrace(&frame, 1);
  return prepared;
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
  std::call_once(prepared, [&settings] { g_prepared = Prepare(settings); });
}

const PreparedCrashReport* PreparedCrashReports() { return g_prepared; }

void dumpStack(int code, void**, unsigned int, std::string summary) {
  const PreparedCrashReport* prepared = g_prepared;
  if (!prepared || prepared->addresses.empty())
    return;
  void* frames[kMaxStackFrames];
  const int count = backtrace(frames, kMaxStackFrames);
  const SymbolLines lines = WriteSymbolLines(frames, count > 0 ? count : 0);
  if (lines.size > 0) {
    const DecimalText code_text(code);
    const std::string_view parts[] = {"info=",      prepared->header_start, code_text.view(), kSummaryLabel,
                                      summary,      kErrorLabel};
    const ReportBody body = {parts, sizeof(parts) / sizeof(parts[0]), lines.fd, lines.size};
    PostCrashReport(prepared->addresses, prepared->request_head, body,
                    DeadlineAfter(static_cast<long>(prepared->timeout.count())));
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
