// A caught script exception and the stack traces of the V8-style API.
#pragma once

#include <JavaScriptCore/JavaScript.h>

#include <string>
#include <vector>

#include "include/cef_v8.h"

namespace cef_internal {

class V8ExceptionImpl : public CefV8Exception {
 public:
  // `code` and `start_line` name the script that threw, so the throwing
  // line's text can be given; `code` may be empty.
  static CefRefPtr<V8ExceptionImpl> Create(JSContextRef ctx,
                                           JSValueRef exception,
                                           const CefString& code,
                                           int start_line);

  CefString GetMessage() override { return message_; }
  CefString GetSourceLine() override { return source_line_; }
  CefString GetScriptResourceName() override { return resource_name_; }
  int GetLineNumber() override { return line_; }
  int GetStartColumn() override { return start_column_; }
  int GetEndColumn() override { return start_column_ + 1; }

 private:
  V8ExceptionImpl() = default;

  CefString message_;
  CefString source_line_;
  CefString resource_name_;
  int line_ = 0;
  int start_column_ = 0;

  IMPLEMENT_REFCOUNTING(V8ExceptionImpl);
};

struct V8StackFrameInfo {
  std::string script_name;
  std::string function_name;
  int line = 0;
  int column = 0;
  bool is_eval = false;
};

// The frames of a JavaScriptCore stack text ("name@url:line:column" lines),
// native frames left out.
std::vector<V8StackFrameInfo> ParseStack(const std::string& stack);

class V8StackTraceImpl : public CefV8StackTrace {
 public:
  explicit V8StackTraceImpl(std::vector<V8StackFrameInfo> frames) : frames_(std::move(frames)) {}
  // The frames an Error recorded when it was made; none for other values.
  static CefRefPtr<V8StackTraceImpl> FromException(JSContextRef ctx, JSValueRef exception);

  bool IsValid() override { return true; }
  int GetFrameCount() override { return static_cast<int>(frames_.size()); }
  CefRefPtr<CefV8StackFrame> GetFrame(int index) override;

 private:
  std::vector<V8StackFrameInfo> frames_;

  IMPLEMENT_REFCOUNTING(V8StackTraceImpl);
};

}  // namespace cef_internal
