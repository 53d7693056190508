/*
 * Holds one JavaScriptCore global context and offers V8-style evaluation and property definition
 * on it. Properties are defined by building a descriptor object and calling the context's own
 * Object.defineProperty, which is fetched once at construction. Invalidate ends the context for
 * good: it invalidates the registered values, gives up the context and nulls ctx_, after which
 * evaluating, entering and defining fail. The static CefV8Context functions at the end answer from
 * the context stack.
 */
#include "platform/framework/renderer/v8_context_impl.h"

#include <vector>

#include "platform/framework/renderer/js_string.h"
#include "platform/framework/renderer/v8_context_stack.h"
#include "platform/framework/renderer/v8_exception_impl.h"
#include "platform/framework/renderer/v8_value_impl.h"

namespace cef_internal {

V8ContextImpl::V8ContextImpl(JSGlobalContextRef context, CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame)
    : ctx_(JSGlobalContextRetain(context)), browser_(browser), frame_(frame) {
  // Fetched now because a script may later replace Object.defineProperty or Object; the
  // definitions below keep using the functions found here.
  object_constructor_ = Intrinsic("Object");
  define_property_ = Intrinsic("Object.defineProperty");
  function_prototype_ = Intrinsic("Function.prototype");
}

V8ContextImpl::~V8ContextImpl() { Invalidate(); }

JSObjectRef V8ContextImpl::Intrinsic(const char* expression) {
  JSValueRef value = JSEvaluateScript(ctx_, JsString(expression).get(), nullptr, nullptr, 1, nullptr);
  // The collector does not see references held in C++ members, so the value is protected until
  // Invalidate undoes it.
  JSValueProtect(ctx_, value);
  return JSValueToObject(ctx_, value, nullptr);
}

// The order matters: values and intrinsics are let go while ctx_ is still held, and the context is
// released last. A second call, such as the destructor's, returns at once.
void V8ContextImpl::Invalidate() {
  if (!ctx_)
    return;
  // Invalidating unregisters nothing, so the set can be walked as it is.
  for (V8ValueImpl* value : values_)
    value->Invalidate();
  values_.clear();
  for (JSObjectRef intrinsic : {object_constructor_, define_property_, function_prototype_})
    JSValueUnprotect(ctx_, intrinsic);
  JSGlobalContextRelease(ctx_);
  ctx_ = nullptr;
}

CefRefPtr<CefV8Value> V8ContextImpl::GetGlobal() { return V8ValueImpl::Wrap(this, ctx_ ? global() : nullptr); }

// Each successful Enter needs its own Exit, which pops the stack entry pushed here.
bool V8ContextImpl::Enter() {
  if (!ctx_)
    return false;
  PushContext(this, true);
  return true;
}

bool V8ContextImpl::Exit() { return PopContext(this); }

// Gives null without setting an exception when the context is gone, and null with one when the
// script throws. A start line below 1 counts as 1, so 0 becomes 1 while 12 stays 12.
JSValueRef V8ContextImpl::Evaluate(const CefString& code,
                                   const CefString& script_url,
                                   int start_line,
                                   JSValueRef* exception) {
  if (!ctx_)
    return nullptr;
  ContextScope scope(this, true);
  return JSEvaluateScript(ctx_, JsString(code).get(), nullptr,
                          script_url.empty() ? nullptr : JsString(script_url).get(), start_line > 0 ? start_line : 1,
                          exception);
}

// False with `exception` untouched means the context was already gone; false with it set means the
// script threw. `retval` is written on success only.
bool V8ContextImpl::Eval(const CefString& code,
                         const CefString& script_url,
                         int start_line,
                         CefRefPtr<CefV8Value>& retval,
                         CefRefPtr<CefV8Exception>& exception) {
  if (!ctx_)
    return false;
  JSValueRef thrown = nullptr;
  JSValueRef result = Evaluate(code, script_url, start_line, &thrown);
  if (thrown) {
    exception = V8ExceptionImpl::Create(ctx_, thrown, code, start_line);
    return false;
  }
  retval = V8ValueImpl::Wrap(this, result);
  return true;
}

// The null prototype keeps anything a page adds to Object.prototype, such as `get`, from being
// read as part of the descriptor. JavaScriptCore's flags are negative and the descriptor's are
// positive, so DontEnum alone gives enumerable false and configurable true.
JSObjectRef V8ContextImpl::NewDescriptor(int attributes) {
  JSObjectRef descriptor = JSObjectMake(ctx_, nullptr, nullptr);
  JSObjectSetPrototype(ctx_, descriptor, JSValueMakeNull(ctx_));
  auto set = [&](const char* name, JSValueRef value) {
    JSObjectSetProperty(ctx_, descriptor, JsString(name).get(), value, kJSPropertyAttributeNone, nullptr);
  };
  set("enumerable", JSValueMakeBoolean(ctx_, !(attributes & kJSPropertyAttributeDontEnum)));
  set("configurable", JSValueMakeBoolean(ctx_, !(attributes & kJSPropertyAttributeDontDelete)));
  return descriptor;
}

bool V8ContextImpl::Define(JSObjectRef object, const CefString& key, JSObjectRef descriptor, JSValueRef* exception) {
  JSValueRef arguments[] = {object, JSValueMakeString(ctx_, JsString(key).get()), descriptor};
  // Caught locally so that success can be judged even when the caller passes no `exception`; when
  // one is passed, it is set to null on success.
  JSValueRef thrown = nullptr;
  JSObjectCallAsFunction(ctx_, define_property_, object_constructor_, 3, arguments, &thrown);
  if (exception)
    *exception = thrown;
  return thrown == nullptr;
}

// Defining, unlike assigning, does not run a setter the object has or inherits under this key.
bool V8ContextImpl::DefineDataProperty(JSObjectRef object,
                                       const CefString& key,
                                       JSValueRef value,
                                       int attributes,
                                       JSValueRef* exception) {
  if (!ctx_)
    return false;
  JSObjectRef descriptor = NewDescriptor(attributes);
  JSObjectSetProperty(ctx_, descriptor, JsString("value").get(), value, kJSPropertyAttributeNone, nullptr);
  JSObjectSetProperty(ctx_, descriptor, JsString("writable").get(),
                      JSValueMakeBoolean(ctx_, !(attributes & kJSPropertyAttributeReadOnly)), kJSPropertyAttributeNone,
                      nullptr);
  return Define(object, key, descriptor, exception);
}

bool V8ContextImpl::DefineAccessorProperty(JSObjectRef object,
                                           const CefString& key,
                                           JSObjectRef getter,
                                           JSObjectRef setter,
                                           int attributes,
                                           JSValueRef* exception) {
  if (!ctx_)
    return false;
  // No `writable` is set here, even for ReadOnly: defineProperty throws a TypeError for a
  // descriptor that has both an accessor and `writable`.
  JSObjectRef descriptor = NewDescriptor(attributes);
  JSObjectSetProperty(ctx_, descriptor, JsString("get").get(), getter, kJSPropertyAttributeNone, nullptr);
  // Without a setter the field is left out, so for a new property, assignments are ignored, or
  // throw in strict code.
  if (setter)
    JSObjectSetProperty(ctx_, descriptor, JsString("set").get(), setter, kJSPropertyAttributeNone, nullptr);
  return Define(object, key, descriptor, exception);
}

}  // namespace cef_internal

using cef_internal::V8ContextImpl;

CefRefPtr<CefV8Context> CefV8Context::GetCurrentContext() { return cef_internal::CurrentContext(); }

CefRefPtr<CefV8Context> CefV8Context::GetEnteredContext() { return cef_internal::EnteredContext(); }

bool CefV8Context::InContext() { return cef_internal::CurrentContext() != nullptr; }
