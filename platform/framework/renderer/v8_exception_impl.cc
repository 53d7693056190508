/*
 * Turns JavaScriptCore exceptions and stack texts into copied strings and numbers, so the
 * resulting objects need no script context afterwards. Error details are read as ordinary
 * properties, and absent ones fall back to empty text or zero. ParseStack cuts a stack text into
 * lines and passes their locations to SplitLocation; the trace of a caught exception and that of
 * the running script both take this path.
 */
#include "platform/framework/renderer/v8_exception_impl.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "platform/framework/renderer/js_string.h"
#include "platform/framework/renderer/v8_context_impl.h"
#include "platform/framework/renderer/v8_context_stack.h"

namespace cef_internal {
namespace {

// Null stands for a non-object, a missing or undefined property, and a getter that threw. That
// second exception is swallowed, since script can throw anything and describing it must not fail
// in turn.
JSValueRef Property(JSContextRef ctx, JSValueRef value, const char* name) {
  if (!JSValueIsObject(ctx, value))
    return nullptr;
  JSValueRef ignored = nullptr;
  JSValueRef result = JSObjectGetProperty(ctx, JSValueToObject(ctx, value, nullptr), JsString(name).get(), &ignored);
  return ignored || JSValueIsUndefined(ctx, result) ? nullptr : result;
}

int IntProperty(JSContextRef ctx, JSValueRef value, const char* name) {
  JSValueRef property = Property(ctx, value, name);
  if (!property || !JSValueIsNumber(ctx, property))
    return 0;
  const double number = JSValueToNumber(ctx, property, nullptr);
  return std::isfinite(number) ? static_cast<int>(number) : 0;
}

// `index` counts from zero; a negative one, or one past the last line, gives an empty string.
std::string LineOf(const std::string& code, int index) {
  std::istringstream lines(code);
  std::string line;
  for (int i = 0; i <= index && std::getline(lines, line); ++i) {
    if (i == index)
      return line;
  }
  return std::string();
}

// "12:7" at the end of `location` → 12 and 7, the rest becomes the URL.
void SplitLocation(std::string location, V8StackFrameInfo& frame) {
  for (int* field : {&frame.column, &frame.line}) {
    const size_t colon = location.rfind(':');
    if (colon == std::string::npos || colon + 1 == location.size() ||
        location.find_first_not_of("0123456789", colon + 1) != std::string::npos)
      break;
    *field = std::stoi(location.substr(colon + 1));
    location.erase(colon);
  }
  // With a single number, as in "a.js:12", the loop has stored 12 as the column, so it moves to
  // the line.
  if (frame.line == 0) {
    frame.line = frame.column;
    frame.column = 0;
  }
  frame.script_name = location;
}

class V8StackFrameImpl : public CefV8StackFrame {
 public:
  explicit V8StackFrameImpl(const V8StackFrameInfo& info) : info_(info) {}

  bool IsValid() override { return true; }
  CefString GetScriptName() override { return info_.script_name; }
  CefString GetScriptNameOrSourceURL() override { return info_.script_name; }
  CefString GetFunctionName() override { return info_.function_name; }
  int GetLineNumber() override { return info_.line; }
  int GetColumn() override { return info_.column; }
  bool IsEval() override { return info_.is_eval; }
  bool IsConstructor() override { return false; }

 private:
  V8StackFrameInfo info_;

  IMPLEMENT_REFCOUNTING(V8StackFrameImpl);
};

}  // namespace

CefRefPtr<V8ExceptionImpl> V8ExceptionImpl::Create(JSContextRef ctx,
                                                   JSValueRef exception,
                                                   const CefString& code,
                                                   int start_line) {
  CefRefPtr<V8ExceptionImpl> impl = new V8ExceptionImpl();
  impl->message_ = "Uncaught " + ValueToCefString(ctx, exception).ToString();
  if (JSValueRef url = Property(ctx, exception, "sourceURL"))
    impl->resource_name_ = ValueToCefString(ctx, url);
  impl->line_ = IntProperty(ctx, exception, "line");
  // The engine counts columns from one, the API from zero: 5 becomes 4, and a missing column, read
  // as 0, stays 0.
  impl->start_column_ = std::max(0, IntProperty(ctx, exception, "column") - 1);
  if (!code.empty() && impl->line_ >= start_line)
    impl->source_line_ = LineOf(code.ToString(), impl->line_ - start_line);
  return impl;
}

std::vector<V8StackFrameInfo> ParseStack(const std::string& stack) {
  std::vector<V8StackFrameInfo> frames;
  std::istringstream lines(stack);
  std::string line;
  while (std::getline(lines, line)) {
    // The first '@' ends the name, so a later one inside the URL stays in the location. Without
    // one, the whole line is the location and the name is empty.
    const size_t at = line.find('@');
    std::string name = at == std::string::npos ? std::string() : line.substr(0, at);
    const std::string location = at == std::string::npos ? line : line.substr(at + 1);
    if (location.empty() || location == "[native code]")
      continue;
    V8StackFrameInfo frame;
    frame.is_eval = name == "eval code";
    if (name == "global code" || frame.is_eval || name == "module code")
      name.clear();
    frame.function_name = name;
    SplitLocation(location, frame);
    frames.push_back(frame);
  }
  return frames;
}

CefRefPtr<V8StackTraceImpl> V8StackTraceImpl::FromException(JSContextRef ctx, JSValueRef exception) {
  JSValueRef stack = Property(ctx, exception, "stack");
  return new V8StackTraceImpl(stack ? ParseStack(ValueToCefString(ctx, stack).ToString())
                                    : std::vector<V8StackFrameInfo>());
}

CefRefPtr<CefV8StackFrame> V8StackTraceImpl::GetFrame(int index) {
  if (index < 0 || index >= GetFrameCount())
    return nullptr;
  return new V8StackFrameImpl(frames_[static_cast<size_t>(index)]);
}

}  // namespace cef_internal

CefRefPtr<CefV8StackTrace> CefV8StackTrace::GetCurrent(int frame_limit) {
  using namespace cef_internal;
  CefRefPtr<V8ContextImpl> context = CurrentContext();
  if (!context || !context->IsValid())
    return nullptr;
  // The evaluation's own frame has no script name, so parsing drops it.
  JSValueRef exception = nullptr;
  JSValueRef stack =
      JSEvaluateScript(context->js(), JsString("new Error().stack").get(), nullptr, nullptr, 1, &exception);
  std::vector<V8StackFrameInfo> frames;
  if (stack)
    frames = ParseStack(ValueToCefString(context->js(), stack).ToString());
  // A negative limit keeps all frames and zero gives an empty trace. The innermost frame comes
  // first, so cutting the end drops the outermost callers.
  if (frame_limit >= 0 && frames.size() > static_cast<size_t>(frame_limit))
    frames.resize(static_cast<size_t>(frame_limit));
  return new V8StackTraceImpl(frames);
}
