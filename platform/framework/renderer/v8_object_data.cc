#include "platform/framework/renderer/v8_object_data.h"

#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/framework/renderer/js_string.h"
#include "platform/framework/renderer/v8_context_stack.h"
#include "platform/framework/renderer/v8_value_impl.h"

namespace cef_internal {
namespace {

std::vector<std::unique_ptr<V8ObjectData>>& CollectedData() {
  thread_local std::vector<std::unique_ptr<V8ObjectData>> collected;
  return collected;
}

// Runs while the engine collects: no script engine call is allowed here.
void Finalize(JSObjectRef object) {
  if (auto* data = static_cast<V8ObjectData*>(JSObjectGetPrivate(object)))
    CollectedData().emplace_back(data);
}

V8ObjectData* LiveData(JSObjectRef object) {
  auto* data = static_cast<V8ObjectData*>(JSObjectGetPrivate(object));
  return data && data->context->IsValid() ? data : nullptr;
}

JSValueRef Throw(JSContextRef ctx, const CefString& message, JSValueRef* exception) {
  JSValueRef text = JSValueMakeString(ctx, JsString(message).get());
  *exception = JSObjectMakeError(ctx, 1, &text, nullptr);
  return JSValueMakeUndefined(ctx);
}

// A property name that is an array index the int-based interceptor calls
// can take.
bool AsIndex(const CefString& name, int& index) {
  const std::string text = name.ToString();
  if (text.empty() || text.size() > 10 || (text.size() > 1 && text[0] == '0') ||
      text.find_first_not_of("0123456789") != std::string::npos)
    return false;
  const long long value = std::atoll(text.c_str());
  if (value > 0x7fffffff)
    return false;
  index = static_cast<int>(value);
  return true;
}

JSValueRef CallAsFunction(JSContextRef ctx, JSObjectRef function, JSObjectRef receiver, size_t argument_count,
                          const JSValueRef arguments[], JSValueRef* exception) {
  V8ObjectData* data = LiveData(function);
  if (!data || !data->handler)
    return JSValueMakeUndefined(ctx);
  CefRefPtr<V8ContextImpl> context = data->context;
  CefRefPtr<CefV8Handler> handler = data->handler;
  const CefString name = data->function_name;
  ContextScope scope(context, false);
  CefV8ValueList values;
  for (size_t i = 0; i < argument_count; ++i)
    values.push_back(V8ValueImpl::Wrap(context, arguments[i]));
  CefRefPtr<CefV8Value> retval;
  CefString message;
  const bool handled =
      handler->Execute(name, V8ValueImpl::Wrap(context, receiver ? receiver : context->global()), values, retval,
                       message);
  if (!message.empty())
    return Throw(ctx, message, exception);
  return handled ? V8ValueImpl::Unwrap(ctx, retval) : JSValueMakeUndefined(ctx);
}

JSValueRef GetProperty(JSContextRef ctx, JSObjectRef object, JSStringRef property_name, JSValueRef* exception) {
  V8ObjectData* data = LiveData(object);
  if (!data || !data->interceptor)
    return nullptr;
  CefRefPtr<V8ContextImpl> context = data->context;
  CefRefPtr<CefV8Interceptor> interceptor = data->interceptor;
  ContextScope scope(context, false);
  const CefString name = ToCefString(property_name);
  CefRefPtr<CefV8Value> self = V8ValueImpl::Wrap(context, object);
  CefRefPtr<CefV8Value> retval;
  CefString message;
  int index;
  if (AsIndex(name, index))
    interceptor->Get(index, self, retval, message);
  else
    interceptor->Get(name, self, retval, message);
  if (!message.empty())
    return Throw(ctx, message, exception);
  return retval && retval->IsValid() ? V8ValueImpl::Unwrap(ctx, retval) : nullptr;
}

bool SetProperty(JSContextRef ctx, JSObjectRef object, JSStringRef property_name, JSValueRef value,
                 JSValueRef* exception) {
  V8ObjectData* data = LiveData(object);
  if (!data || !data->interceptor)
    return false;
  CefRefPtr<V8ContextImpl> context = data->context;
  CefRefPtr<CefV8Interceptor> interceptor = data->interceptor;
  ContextScope scope(context, false);
  const CefString name = ToCefString(property_name);
  CefRefPtr<CefV8Value> self = V8ValueImpl::Wrap(context, object);
  CefRefPtr<CefV8Value> new_value = V8ValueImpl::Wrap(context, value);
  CefString message;
  int index;
  const bool handled = AsIndex(name, index) ? interceptor->Set(index, self, new_value, message)
                                            : interceptor->Set(name, self, new_value, message);
  if (!message.empty()) {
    Throw(ctx, message, exception);
    return true;
  }
  return handled;
}

JSClassRef CreateClass(const char* name, bool callable) {
  JSClassDefinition definition = kJSClassDefinitionEmpty;
  definition.className = name;
  definition.attributes = kJSClassAttributeNoAutomaticPrototype;
  definition.finalize = Finalize;
  if (callable) {
    definition.callAsFunction = CallAsFunction;
  } else {
    definition.getProperty = GetProperty;
    definition.setProperty = SetProperty;
  }
  return JSClassCreate(&definition);
}

// The classes are shared by every context of the process and never freed.
JSClassRef ObjectClass() {
  static JSClassRef object_class = CreateClass("Object", false);
  return object_class;
}

JSClassRef FunctionClass() {
  static JSClassRef function_class = CreateClass("Function", true);
  return function_class;
}

}  // namespace

JSObjectRef MakeObject(JSContextRef ctx, V8ObjectData* data) { return JSObjectMake(ctx, ObjectClass(), data); }

JSObjectRef MakeFunction(JSContextRef ctx, V8ObjectData* data) {
  JSObjectRef function = JSObjectMake(ctx, FunctionClass(), data);
  JSObjectSetPrototype(ctx, function, data->context->function_prototype());
  return function;
}

V8ObjectData* GetObjectData(JSContextRef ctx, JSValueRef value) {
  if (!JSValueIsObjectOfClass(ctx, value, ObjectClass()) && !JSValueIsObjectOfClass(ctx, value, FunctionClass()))
    return nullptr;
  return static_cast<V8ObjectData*>(JSObjectGetPrivate(JSValueToObject(ctx, value, nullptr)));
}

void FreeCollectedObjectData() {
  // Freeing may release values whose own collection adds to the list.
  while (!CollectedData().empty()) {
    std::vector<std::unique_ptr<V8ObjectData>> batch;
    batch.swap(CollectedData());
  }
}

}  // namespace cef_internal
