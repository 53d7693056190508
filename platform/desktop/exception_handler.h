// The exception-handling framework on Linux. Cocoa exceptions are C++
// exceptions of the type Exception, raised through RaiseException. The
// framework's default handler sees every one at the moment it is raised,
// before anybody knows whether it will be caught, and asks its delegate
// whether to log it.
#pragma once

#include <atomic>
#include <exception>
#include <map>
#include <string>

namespace platform::desktop {

// The bits of the handling mask: what to log and what to handle, by the
// category of the exception.
constexpr unsigned kLogUncaughtExceptionMask = 1u << 0;
constexpr unsigned kHandleUncaughtExceptionMask = 1u << 1;
constexpr unsigned kLogUncaughtSystemExceptionMask = 1u << 2;
constexpr unsigned kHandleUncaughtSystemExceptionMask = 1u << 3;
constexpr unsigned kLogUncaughtRuntimeErrorMask = 1u << 4;
constexpr unsigned kHandleUncaughtRuntimeErrorMask = 1u << 5;
constexpr unsigned kLogTopLevelExceptionMask = 1u << 6;
constexpr unsigned kHandleTopLevelExceptionMask = 1u << 7;
constexpr unsigned kLogOtherExceptionMask = 1u << 8;
constexpr unsigned kHandleOtherExceptionMask = 1u << 9;

// The user-information key of the call stack at the raise: return addresses
// in hexadecimal, separated by blanks.
constexpr char kStackTraceKey[] = "NSStackTraceKey";

class Exception : public std::exception {
 public:
  Exception(std::string name, std::string reason, std::map<std::string, std::string> user_info);

  const std::string& name() const { return name_; }
  // Empty when the exception has none.
  const std::string& reason() const { return reason_; }
  const std::map<std::string, std::string>& userInfo() const { return user_info_; }
  const char* what() const noexcept override { return reason_.c_str(); }

 private:
  std::string name_;
  std::string reason_;
  std::map<std::string, std::string> user_info_;
};

class ExceptionHandler {
 public:
  class Delegate {
   public:
    virtual ~Delegate() = default;
    // True: the framework logs the exception (one line on standard error).
    virtual bool exceptionHandlerShouldLogException(ExceptionHandler* handler, const Exception& exception,
                                                    unsigned mask) = 0;
    // True: the framework takes the exception over, which ends the program.
    virtual bool exceptionHandlerShouldHandleException(ExceptionHandler* handler, const Exception& exception,
                                                       unsigned mask) = 0;
  };

  // The process's one handler; it lives as long as the process.
  static ExceptionHandler* defaultExceptionHandler();

  // Both may be set from any thread; they are read by whichever thread
  // raises. The delegate is not owned.
  void setExceptionHandlingMask(unsigned mask) { mask_ = mask; }
  unsigned exceptionHandlingMask() const { return mask_; }
  void setDelegate(Delegate* delegate) { delegate_ = delegate; }
  Delegate* delegate() const { return delegate_; }

  // What the framework does when `exception` is raised. Raised exceptions
  // are of the category "other exception": whether one is caught is not
  // known yet.
  void ExceptionRaised(const Exception& exception);

 private:
  std::atomic<unsigned> mask_{0};
  std::atomic<Delegate*> delegate_{nullptr};
};

// Raises a Cocoa exception: the default handler sees it, then it is thrown
// with the call stack of this point under kStackTraceKey.
[[noreturn]] void RaiseException(std::string name, std::string reason);

}  // namespace platform::desktop
