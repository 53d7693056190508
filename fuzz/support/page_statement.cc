#include "fuzz/support/page_statement.h"

#include <JavaScriptCore/JavaScript.h>

#include <map>

namespace fuzz_support {
namespace {

// The calls of the statement being run; one statement runs at a time.
std::vector<PageCall>* g_calls = nullptr;

std::u16string TextOf(JSStringRef string) {
  const JSChar* characters = JSStringGetCharactersPtr(string);
  return std::u16string(reinterpret_cast<const char16_t*>(characters), JSStringGetLength(string));
}

std::u16string TextOf(JSContextRef context, JSValueRef value) {
  JSStringRef string = JSValueToStringCopy(context, value, nullptr);
  if (!string)
    return std::u16string();
  std::u16string text = TextOf(string);
  JSStringRelease(string);
  return text;
}

JSValueRef Record(JSContextRef context, JSObjectRef, JSObjectRef, size_t count, const JSValueRef arguments[],
                  JSValueRef*) {
  PageCall call;
  for (size_t i = 0; i < count; ++i)
    call.push_back({JSValueIsString(context, arguments[i]), TextOf(context, arguments[i])});
  g_calls->push_back(call);
  return JSValueMakeUndefined(context);
}

void SetProperty(JSContextRef context, JSObjectRef object, const std::string& name, JSValueRef value) {
  JSStringRef key = JSStringCreateWithUTF8CString(name.c_str());
  JSObjectSetProperty(context, object, key, value, kJSPropertyAttributeNone, nullptr);
  JSStringRelease(key);
}

// Puts the recorder at the dotted `path` below the global object.
void InstallRecorder(JSGlobalContextRef context, const std::string& path) {
  JSObjectRef holder = JSContextGetGlobalObject(context);
  size_t start = 0;
  for (size_t dot = path.find('.'); dot != std::string::npos; dot = path.find('.', start)) {
    JSObjectRef inner = JSObjectMake(context, nullptr, nullptr);
    SetProperty(context, holder, path.substr(start, dot - start), inner);
    holder = inner;
    start = dot + 1;
  }
  const std::string name = path.substr(start);
  JSStringRef js_name = JSStringCreateWithUTF8CString(name.c_str());
  SetProperty(context, holder, name, JSObjectMakeFunctionWithCallback(context, js_name, &Record));
  JSStringRelease(js_name);
}

// Making a script context costs far more than running one statement, so
// one context serves every statement of a function; a statement that did
// anything but call it has failed the check already.
JSGlobalContextRef ContextFor(const std::string& function) {
  static std::map<std::string, JSGlobalContextRef> contexts;
  JSGlobalContextRef& context = contexts[function];
  if (!context) {
    context = JSGlobalContextCreate(nullptr);
    InstallRecorder(context, function);
  }
  return context;
}

}  // namespace

std::optional<std::vector<PageCall>> RunInPage(const std::u16string& statement, const std::string& function) {
  JSGlobalContextRef context = ContextFor(function);
  JSStringRef script = JSStringCreateWithCharacters(reinterpret_cast<const JSChar*>(statement.data()), statement.size());
  std::vector<PageCall> calls;
  g_calls = &calls;
  JSValueRef exception = nullptr;
  const bool parses = JSCheckScriptSyntax(context, script, nullptr, 0, &exception);
  if (parses)
    JSEvaluateScript(context, script, nullptr, nullptr, 0, &exception);
  g_calls = nullptr;
  JSStringRelease(script);
  // No main loop runs the collector's timers here, so it is run by hand.
  static unsigned runs = 0;
  if (++runs % 256 == 0)
    JSGarbageCollect(context);
  if (!parses || exception)
    return std::nullopt;
  return calls;
}

PageArgument Text(const std::u16string& text) { return {true, text}; }
PageArgument Number(const std::u16string& text) { return {false, text}; }

bool IsOneCall(const std::u16string& statement, const std::string& function, const PageCall& arguments) {
  const std::optional<std::vector<PageCall>> calls = RunInPage(statement, function);
  return calls && calls->size() == 1 && calls->front() == arguments;
}

}  // namespace fuzz_support
