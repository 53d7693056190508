/*
 * Turns exceptions into crash reports by two routes that both end in dumpStack. The framework's
 * handler calls the delegate for Cocoa exceptions, while std::terminate leads to
 * ReportUncaughtException, which leaves those out and ends the process. InstallExceptionDelegate
 * sets up both.
 */
#include "shell/crash/exception_delegate.h"

#include <unistd.h>

#include <exception>
#include <sstream>
#include <string>

#include "shell/crash/crash_report.h"

using platform::desktop::Exception;
using platform::desktop::ExceptionHandler;

ExceptionDelegate* _exceptionDelegate = nullptr;

namespace {

bool HasStackTrace(const Exception& exception) {
  const auto trace = exception.userInfo().find(platform::desktop::kStackTraceKey);
  if (trace == exception.userInfo().end())
    return false;
  std::istringstream words(trace->second);
  std::string word;
  // Extraction skips white space, so a trace of blanks alone counts as none.
  return static_cast<bool>(words >> word);
}

// Cocoa exceptions were reported when they were raised; any other exception
// is reported here, with its text as the summary.
[[noreturn]] void ReportUncaughtException() {
  bool reported = false;
  std::string reason;
  try {
    // Null when terminate was called with no exception in flight; the report then goes out with an
    // empty summary.
    if (const std::exception_ptr current = std::current_exception())
      std::rethrow_exception(current);
  } catch (const Exception&) {
    reported = true;
  } catch (const std::exception& exception) {
    reason = exception.what();
  } catch (...) {
  }
  if (!reported)
    dumpStack(platform::desktop::kLogUncaughtExceptionMask, nullptr, 0, reason);
  // Leaves without running exit handlers or static destructors.
  _exit(kCrashExitStatus);
}

}  // namespace

bool ExceptionDelegate::exceptionHandlerShouldLogException(ExceptionHandler*, const Exception& exception,
                                                           unsigned mask) {
  if (HasStackTrace(exception))
    dumpStack(static_cast<int>(mask), nullptr, 0, exception.reason());
  return true;
}

bool ExceptionDelegate::exceptionHandlerShouldHandleException(ExceptionHandler*, const Exception&, unsigned) {
  return false;
}

void InstallExceptionDelegate() {
  // Comes first because dumpStack returns without sending while nothing is prepared.
  PrepareCrashReports();
  _exceptionDelegate = new ExceptionDelegate();
  ExceptionHandler* handler = ExceptionHandler::defaultExceptionHandler();
  handler->setExceptionHandlingMask(kExceptionHandlingMask);
  handler->setDelegate(_exceptionDelegate);
  std::set_terminate(ReportUncaughtException);
}
