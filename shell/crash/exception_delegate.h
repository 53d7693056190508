// Cocoa exceptions: the delegate of the default exception handler reports
// every exception raised, caught or not, and the program goes on. An
// uncaught C++ exception is reported once, and then ends the process.
#pragma once

#include "platform/desktop/exception_handler.h"

class ExceptionDelegate : public platform::desktop::ExceptionHandler::Delegate {
 public:
  // Reports the exception when it carries a stack trace; always true, so
  // the framework logs it as usual.
  bool exceptionHandlerShouldLogException(platform::desktop::ExceptionHandler* handler,
                                          const platform::desktop::Exception& exception, unsigned mask) override;
  // Always false: the exception takes its normal course.
  bool exceptionHandlerShouldHandleException(platform::desktop::ExceptionHandler* handler,
                                             const platform::desktop::Exception& exception, unsigned mask) override;
};

// Every log and handle bit of the exception-handling framework.
constexpr unsigned kExceptionHandlingMask = 0x3FF;

// The process's delegate, made by InstallExceptionDelegate and never freed.
extern ExceptionDelegate* _exceptionDelegate;

// Makes the delegate, sets the mask and then the delegate on the default
// exception handler, and has an uncaught C++ exception reported before the
// process ends with kCrashExitStatus. Prepares the reports first when nobody
// has.
void InstallExceptionDelegate();
