#include "shell/crash/crash_report.h"

#include <execinfo.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <mutex>

#include "platform/desktop/bundle.h"
#include "platform/hardware/registry.h"
#include "shell/crash/signal_safe_text.h"
#include "shell/system_util.h"

namespace {

constexpr int kMaxStackFrames = 128;
constexpr size_t kMaxSerialLength = 255;
// The header and 128 symbol lines fit with room to spare.
constexpr size_t kBodyCapacity = 64 * 1024;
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

// The symbol lines of `frames`, run together with no line ends. False when
// no line could be made.
bool AppendSymbolLines(void* const* frames, int count, SignalSafeText& text) {
  const int fd = memfd_create("crash-report-symbols", MFD_CLOEXEC);
  if (fd < 0)
    return false;
  backtrace_symbols_fd(frames, count, fd);
  bool appended = false;
  char chunk[4096];
  ssize_t read_size;
  for (off_t offset = 0; (read_size = pread(fd, chunk, sizeof(chunk), offset)) > 0; offset += read_size) {
    for (ssize_t i = 0; i < read_size; ++i) {
      if (chunk[i] != '\n')
        text.Append(&chunk[i], 1);
    }
    appended = true;
  }
  close(fd);
  return appended;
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

  char body_buffer[kBodyCapacity];
  SignalSafeText body(body_buffer, sizeof(body_buffer));
  body.Append("info=", 5);
  body.Append(prepared->header_start);
  body.AppendDecimal(code);
  body.Append(kSummaryLabel, sizeof(kSummaryLabel) - 1);
  body.Append(summary);
  body.Append(kErrorLabel, sizeof(kErrorLabel) - 1);
  if (count <= 0 || !AppendSymbolLines(frames, count, body))
    return;
  PostCrashReport(prepared->addresses, prepared->request_head, body.data(), body.size(),
                  DeadlineAfter(static_cast<long>(prepared->timeout.count())));
}

std::string getHardwareSerialNumber() {
  std::string serial = platform::hardware::Registry().PlatformSerialNumber();
  if (serial.size() > kMaxSerialLength)
    serial.resize(kMaxSerialLength);
  return serial;
}
