/*
 * Backs native objects and functions with two JavaScriptCore classes whose private pointer holds a
 * heap-allocated V8ObjectData. When script calls such a function or touches a property of such an
 * object, the callback finds the data, pushes the creation context, wraps the values and forwards
 * to the handler or interceptor; a message that comes back is thrown as an Error. Collection goes
 * the other way: Finalize queues the data under a mutex, and FreeCollectedObjectData later
 * destroys it on the renderer's thread.
 */
#include "platform/framework/renderer/v8_object_data.h"

#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/framework/renderer/js_string.h"
#include "platform/framework/renderer/v8_context_stack.h"
#include "platform/framework/renderer/v8_value_impl.h"

namespace cef_internal {
namespace {

struct Collected {
  std::mutex mutex;
  std::vector<std::unique_ptr<V8ObjectData>> data;
};

Collected& CollectedData() {
  // Intentionally leaked: the engine may finalize objects until the process
  // ends.
  static Collected* collected = new Collected();
  return *collected;
}

// Runs while the engine collects, on whichever thread it collects on: no
// script engine call is allowed here, and the data's references are dropped
// later on the renderer's thread.
void Finalize(JSObjectRef object) {
  if (auto* data = static_cast<V8ObjectData*>(JSObjectGetPrivate(object))) {
    Collected& collected = CollectedData();
    std::lock_guard<std::mutex> lock(collected.mutex);
    collected.data.emplace_back(data);
  }
}

// Null also once the context has been released, so callbacks on surviving objects do nothing
// instead of entering a dead context.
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
  // Leading zeros are refused because "007" and "7" are different property names, and ten digits
  // at most keep atoll from overflowing. "2147483647" passes; "2147483648" fails the range check
  // below and is treated as a name.
  if (text.empty() || text.size() > 10 || (text.size() > 1 && text[0] == '0') ||
      text.find_first_not_of("0123456789") != std::string::npos)
    return false;
  const long long value = std::atoll(text.c_str());
  if (value > 0x7fffffff)
    return false;
  index = static_cast<int>(value);
  return true;
}

JSValueRef CallAsFunction(JSContextRef ctx,
                          JSObjectRef function,
                          JSObjectRef receiver,
                          size_t argument_count,
                          const JSValueRef arguments[],
                          JSValueRef* exception) {
  V8ObjectData* data = LiveData(function);
  if (!data || !data->handler)
    return JSValueMakeUndefined(ctx);
  // Local references keep the context, handler and name usable for the whole call, whatever the
  // handler does.
  CefRefPtr<V8ContextImpl> context = data->context;
  CefRefPtr<CefV8Handler> handler = data->handler;
  const CefString name = data->function_name;
  ContextScope scope(context, false);
  CefV8ValueList values;
  for (size_t i = 0; i < argument_count; ++i)
    values.push_back(V8ValueImpl::Wrap(context, arguments[i]));
  CefRefPtr<CefV8Value> retval;
  CefString message;
  const bool handled = handler->Execute(name, V8ValueImpl::Wrap(context, receiver ? receiver : context->global()),
                                        values, retval, message);
  // A message takes precedence over the result, even when the handler reported success. An
  // unhandled call without a message gives undefined.
  if (!message.empty())
    return Throw(ctx, message, exception);
  return handled ? V8ValueImpl::Unwrap(ctx, retval) : JSValueMakeUndefined(ctx);
}

// One property access handed to an object's interceptor, inside the
// object's context.
class InterceptorCall {
 public:
  // Members initialise in declaration order, which matters here: AsIndex reads `name_` and writes
  // `index_`, so both must be declared before `indexed_`. Were `index_` declared after it, its
  // default of 0 would overwrite the index found.
  InterceptorCall(V8ObjectData* data, JSObjectRef object, JSStringRef property_name)
      : context_(data->context),
        interceptor_(data->interceptor),
        scope_(context_, false),
        name_(ToCefString(property_name)),
        self_(V8ValueImpl::Wrap(context_, object)),
        indexed_(AsIndex(name_, index_)) {}

  void Get(CefRefPtr<CefV8Value>& retval, CefString& exception) {
    if (indexed_)
      interceptor_->Get(index_, self_, retval, exception);
    else
      interceptor_->Get(name_, self_, retval, exception);
  }

  bool Set(JSValueRef value, CefString& exception) {
    CefRefPtr<CefV8Value> new_value = V8ValueImpl::Wrap(context_, value);
    return indexed_ ? interceptor_->Set(index_, self_, new_value, exception)
                    : interceptor_->Set(name_, self_, new_value, exception);
  }

 private:
  CefRefPtr<V8ContextImpl> context_;
  CefRefPtr<CefV8Interceptor> interceptor_;
  ContextScope scope_;
  CefString name_;
  CefRefPtr<CefV8Value> self_;
  int index_ = 0;
  bool indexed_;
};

JSValueRef GetProperty(JSContextRef ctx, JSObjectRef object, JSStringRef property_name, JSValueRef* exception) {
  V8ObjectData* data = LiveData(object);
  if (!data || !data->interceptor)
    return nullptr;
  CefRefPtr<CefV8Value> retval;
  CefString message;
  // The temporary dies at the end of this statement, so the context is popped again before the
  // result is examined.
  InterceptorCall(data, object, property_name).Get(retval, message);
  if (!message.empty())
    return Throw(ctx, message, exception);
  // Null tells the engine to carry on with its own lookup, whereas a valid handle on undefined
  // counts as a property that was found.
  return retval && retval->IsValid() ? V8ValueImpl::Unwrap(ctx, retval) : nullptr;
}

bool SetProperty(JSContextRef ctx,
                 JSObjectRef object,
                 JSStringRef property_name,
                 JSValueRef value,
                 JSValueRef* exception) {
  V8ObjectData* data = LiveData(object);
  if (!data || !data->interceptor)
    return false;
  CefString message;
  const bool handled = InterceptorCall(data, object, property_name).Set(value, message);
  // After an error the access is reported as handled, which stops the engine from storing the
  // value itself.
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
  // The class supplies no function prototype; without this step script could not use call, apply
  // or bind on the function.
  JSObjectSetPrototype(ctx, function, data->context->function_prototype());
  return function;
}

V8ObjectData* GetObjectData(JSContextRef ctx, JSValueRef value) {
  // The class check has to come first: the private data of an object of another class is not a
  // V8ObjectData, and the cast would misread it.
  if (!JSValueIsObjectOfClass(ctx, value, ObjectClass()) && !JSValueIsObjectOfClass(ctx, value, FunctionClass()))
    return nullptr;
  return static_cast<V8ObjectData*>(JSObjectGetPrivate(JSValueToObject(ctx, value, nullptr)));
}

void FreeCollectedObjectData() {
  Collected& collected = CollectedData();
  // Freeing may release values whose own collection adds to the list.
  for (;;) {
    // Filled under the lock but destroyed after its release, at the end of each pass: a destructor
    // may lead to Finalize, which takes the same mutex.
    std::vector<std::unique_ptr<V8ObjectData>> batch;
    {
      std::lock_guard<std::mutex> lock(collected.mutex);
      if (collected.data.empty())
        return;
      batch.swap(collected.data);
    }
  }
}

}  // namespace cef_internal
