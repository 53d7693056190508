/*
 * Raises exceptions that are then caught and checks what the process-wide handler asks its
 * delegate on the way. The mask decides which questions come, and a recording delegate keeps them
 * in order together with the details of the exception. Tests set the mask and the delegate first,
 * raise, and then compare that record and the captured standard error. The handler is one object
 * shared by the tests, so a mask or delegate left behind would change the next one.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "platform/desktop/exception_handler.h"

namespace {

using platform::desktop::Exception;
using platform::desktop::ExceptionHandler;

class RecordingDelegate : public ExceptionHandler::Delegate {
 public:
  struct Call {
    std::string what;
    std::string name;
    std::string reason;
    std::string stack_trace;
    unsigned mask;
  };

  bool exceptionHandlerShouldLogException(ExceptionHandler*, const Exception& exception, unsigned mask) override {
    Record("log", exception, mask);
    return log;
  }
  // Answering false lets the raised exception travel on to its catch block; true would end the
  // program, as the death test below shows.
  bool exceptionHandlerShouldHandleException(ExceptionHandler*, const Exception& exception, unsigned mask) override {
    Record("handle", exception, mask);
    return false;
  }

  bool log = false;
  std::vector<Call> calls;

 private:
  // Copies the strings out, so a record outlives the exception it describes. An exception without
  // a stack trace entry gets an empty trace.
  void Record(const char* what, const Exception& exception, unsigned mask) {
    const auto trace = exception.userInfo().find(platform::desktop::kStackTraceKey);
    calls.push_back({what, exception.name(), exception.reason(),
                     trace == exception.userInfo().end() ? "" : trace->second, mask});
  }
};

class ExceptionHandlerTest : public testing::Test {
 protected:
  // A destructor body runs before the members are destroyed, so the handler lets go of delegate_
  // while it still exists.
  ~ExceptionHandlerTest() override {
    handler_->setDelegate(nullptr);
    handler_->setExceptionHandlingMask(0);
  }

  // Raises and catches, as code that handles its own exceptions does.
  static Exception RaiseAndCatch(const std::string& name, const std::string& reason) {
    try {
      platform::desktop::RaiseException(name, reason);
    } catch (const Exception& exception) {
      return exception;
    }
  }

  ExceptionHandler* handler_ = ExceptionHandler::defaultExceptionHandler();
  RecordingDelegate delegate_;
};

TEST_F(ExceptionHandlerTest, DelegateSeesEveryRaisedExceptionWithItsStack) {
  handler_->setExceptionHandlingMask(0x3FF);
  handler_->setDelegate(&delegate_);
  testing::internal::CaptureStderr();
  const Exception caught = RaiseAndCatch("NSRangeException", "index 3 beyond bounds");
  // The delegate was asked about logging but answered false, so nothing may be printed.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

  EXPECT_EQ(caught.name(), "NSRangeException");
  EXPECT_STREQ(caught.what(), "index 3 beyond bounds");
  ASSERT_EQ(delegate_.calls.size(), 2u);
  EXPECT_EQ(delegate_.calls[0].what, "log");
  EXPECT_EQ(delegate_.calls[0].mask, platform::desktop::kLogOtherExceptionMask);
  EXPECT_EQ(delegate_.calls[0].reason, "index 3 beyond bounds");
  std::istringstream words(delegate_.calls[0].stack_trace);
  std::string first;
  EXPECT_TRUE(words >> first);
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test on the first word of the trace.
  EXPECT_EQ(first.rfind("0x", 0), 0u);
  EXPECT_EQ(delegate_.calls[1].what, "handle");
  EXPECT_EQ(delegate_.calls[1].mask, platform::desktop::kHandleOtherExceptionMask);
}

TEST_F(ExceptionHandlerTest, LogsWhenTheDelegateSaysSo) {
  // Only the logging bit is set, which is why a single question is expected below instead of two.
  handler_->setExceptionHandlingMask(platform::desktop::kLogOtherExceptionMask);
  handler_->setDelegate(&delegate_);
  delegate_.log = true;
  testing::internal::CaptureStderr();
  RaiseAndCatch("NSGenericException", "broken");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "*** NSGenericException: broken\n");
  ASSERT_EQ(delegate_.calls.size(), 1u);
}

TEST_F(ExceptionHandlerTest, MaskWithoutOtherExceptionsAsksNothing) {
  // The exception is caught in RaiseAndCatch, so it is not an uncaught one and this mask does not
  // cover it.
  handler_->setExceptionHandlingMask(platform::desktop::kLogUncaughtExceptionMask);
  handler_->setDelegate(&delegate_);
  RaiseAndCatch("NSGenericException", "quiet");
  EXPECT_TRUE(delegate_.calls.empty());
}

TEST_F(ExceptionHandlerTest, HandledExceptionEndsTheProgram) {
  class Handling : public RecordingDelegate {
    bool exceptionHandlerShouldHandleException(ExceptionHandler*, const Exception&, unsigned) override { return true; }
  } handling;
  handler_->setExceptionHandlingMask(0x3FF);
  handler_->setDelegate(&handling);
  // The statement runs in a child process, so the test program itself lives on.
  EXPECT_DEATH(RaiseAndCatch("NSGenericException", "taken over"), "");
}

}  // namespace
