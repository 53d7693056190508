/*
 * Builds each log line in a message object and writes it to standard error when that object is
 * destroyed. The severity threshold is an atomic, so it can be read and changed from several
 * threads without a lock.
 */
#include "include/base/cef_logging.h"

#include <atomic>
#include <cstring>
#include <iostream>
#include <mutex>

namespace cef_logging {
namespace {

std::atomic<int> g_min_severity{LOG_INFO};
// One above the highest severity, so LOG_FATAL fails the ShouldLog test too.
constexpr int kLoggingDisabled = LOG_FATAL + 1;
// Indexed by severity, so the order must match the LOG_ constants.
const char* const kSeverityNames[] = {"INFO", "WARNING", "ERROR", "FATAL"};

}  // namespace

bool ShouldLog(LogSeverity severity) { return severity >= g_min_severity.load(std::memory_order_relaxed); }

void SetMinLogSeverity(cef_log_severity_t severity) {
  int level = LOG_INFO;
  switch (severity) {
    case LOGSEVERITY_WARNING:
      level = LOG_WARNING;
      break;
    case LOGSEVERITY_ERROR:
      level = LOG_ERROR;
      break;
    case LOGSEVERITY_DISABLE:
      level = kLoggingDisabled;
      break;
    // Severities not listed here log from LOG_INFO up.
    default:
      break;
  }
  g_min_severity.store(level, std::memory_order_relaxed);
}

LogMessage::LogMessage(const char* file, int line, LogSeverity severity) : severity_(severity) {
  const char* base = std::strrchr(file, '/');
  stream_ << '[' << kSeverityNames[severity] << ':' << (base ? base + 1 : file) << '(' << line << ")] ";
}

LogMessage::~LogMessage() {
  stream_ << '\n';
  static std::mutex output_mutex;
  // Keeps lines from different threads from mixing.
  std::lock_guard<std::mutex> lock(output_mutex);
  std::cerr << stream_.str() << std::flush;
}

}  // namespace cef_logging
