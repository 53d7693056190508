// LOG(severity) << ...: one line on standard error, written only when the
// severity reaches the level set through CefSettings::log_severity.
#pragma once

#include <sstream>

#include "include/internal/cef_types.h"

namespace cef_logging {

enum LogSeverity { LOG_INFO = 0, LOG_WARNING = 1, LOG_ERROR = 2, LOG_FATAL = 3 };

bool ShouldLog(LogSeverity severity);
void SetMinLogSeverity(cef_log_severity_t severity);

class LogMessage {
 public:
  LogMessage(const char* file, int line, LogSeverity severity);
  ~LogMessage();
  LogMessage(const LogMessage&) = delete;
  LogMessage& operator=(const LogMessage&) = delete;
  std::ostream& stream() { return stream_; }

 private:
  LogSeverity severity_;
  std::ostringstream stream_;
};

// Makes `cond ? (void)0 : Voidify() & stream` well-formed.
struct LogMessageVoidify {
  void operator&(std::ostream&) {}
};

}  // namespace cef_logging

#define LOG_IS_ON(severity) ::cef_logging::ShouldLog(::cef_logging::LOG_##severity)
#define LOG(severity)                 \
  !LOG_IS_ON(severity) ? (void)0      \
                       : ::cef_logging::LogMessageVoidify() & \
                             ::cef_logging::LogMessage(__FILE__, __LINE__, ::cef_logging::LOG_##severity).stream()
