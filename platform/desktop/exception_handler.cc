/*
 * Builds an exception with the stack trace of the raise, shows it to the process-wide handler and
 * then throws it. The handler works from a mask and a delegate; at the mask's initial 0 it does
 * nothing and the throw goes ahead. Since it runs before the throw, an abort there comes before
 * any catch block can act.
 */
#include "platform/desktop/exception_handler.h"

#include <execinfo.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace platform::desktop {
namespace {

constexpr int kMaxStackFrames = 128;

std::string CurrentStackTrace() {
  void* frames[kMaxStackFrames];
  const int count = backtrace(frames, kMaxStackFrames);
  std::string trace;
  for (int i = 0; i < count; ++i) {
    // Room for "0x", two hex digits per byte and the terminator: with 8-byte pointers, 2 + 16 + 1
    // = 19 of the 20 characters.
    char address[2 + 2 * sizeof(void*) + 2];
    std::snprintf(address, sizeof(address), "%p", frames[i]);
    trace += (i == 0 ? "" : " ") + std::string(address);
  }
  return trace;
}

void Log(const Exception& exception) {
  const std::string line = "*** " + exception.name() + ": " + exception.reason() + "\n";
  // write() bypasses stdio's buffers, so the line is already out if abort() follows.
  const ssize_t ignored = write(STDERR_FILENO, line.data(), line.size());
  (void)ignored;
}

}  // namespace

Exception::Exception(std::string name, std::string reason, std::map<std::string, std::string> user_info)
    : name_(std::move(name)), reason_(std::move(reason)), user_info_(std::move(user_info)) {}

ExceptionHandler* ExceptionHandler::defaultExceptionHandler() {
  static ExceptionHandler* handler = new ExceptionHandler();  // Lives as long as the process.
  return handler;
}

void ExceptionHandler::ExceptionRaised(const Exception& exception) {
  // Both are read once into locals, so a setter on another thread can't null the delegate between
  // the test and the call.
  const unsigned mask = mask_;
  Delegate* delegate = delegate_;
  // Without a delegate the mask bit alone causes logging, whereas handling below also needs a
  // delegate that agrees.
  if (mask & kLogOtherExceptionMask) {
    if (!delegate || delegate->exceptionHandlerShouldLogException(this, exception, kLogOtherExceptionMask))
      Log(exception);
  }
  if ((mask & kHandleOtherExceptionMask) && delegate &&
      delegate->exceptionHandlerShouldHandleException(this, exception, kHandleOtherExceptionMask)) {
    std::abort();
  }
}

void RaiseException(std::string name, std::string reason) {
  Exception exception(std::move(name), std::move(reason), {{kStackTraceKey, CurrentStackTrace()}});
  ExceptionHandler::defaultExceptionHandler()->ExceptionRaised(exception);
  throw exception;
}

}  // namespace platform::desktop
