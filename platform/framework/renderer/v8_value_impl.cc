/*
 * Implements script value handles on JavaScriptCore: a V8ValueImpl protects one engine value from
 * collection and registers with its context, which can invalidate it early. New values belong to
 * the thread's current context, and creation gives null when that is absent or no longer valid.
 * Property reads, writes and function calls hand a thrown exception to TakeException, which keeps
 * it on the handle and makes the operation fail. Native functions and accessor properties both go
 * through NewFunction, whose V8ObjectData leads the engine back to a handler.
 */
#include "platform/framework/renderer/v8_value_impl.h"

#include <cmath>
#include <limits>
#include <string>

#include "platform/framework/renderer/js_string.h"
#include "platform/framework/renderer/v8_context_stack.h"
#include "platform/framework/renderer/v8_exception_impl.h"
#include "platform/framework/renderer/v8_object_data.h"

namespace cef_internal {
namespace {

// The bits translate one for one and can combine: read-only plus don't-enum sets both engine
// flags. Bits other than these three are dropped.
int ToJsAttributes(cef_v8_propertyattribute_t attribute) {
  int attributes = kJSPropertyAttributeNone;
  if (attribute & V8_PROPERTY_ATTRIBUTE_READONLY)
    attributes |= kJSPropertyAttributeReadOnly;
  if (attribute & V8_PROPERTY_ATTRIBUTE_DONTENUM)
    attributes |= kJSPropertyAttributeDontEnum;
  if (attribute & V8_PROPERTY_ATTRIBUTE_DONTDELETE)
    attributes |= kJSPropertyAttributeDontDelete;
  return attributes;
}

bool IsIntegral(double number, double low, double high) {
  return std::isfinite(number) && std::trunc(number) == number && number >= low && number <= high;
}

// Serves one accessor-backed property: the getter and setter functions that
// Object.defineProperty is given.
class AccessorFunction : public CefV8Handler {
 public:
  // An instance serves one direction of one property, so a writable accessor property needs two.
  // The key is stored here, and the function name that Execute receives is ignored.
  AccessorFunction(CefRefPtr<CefV8Accessor> accessor, const CefString& name, bool setter)
      : accessor_(accessor), name_(name), setter_(setter) {}

  bool Execute(const CefString&,
               CefRefPtr<CefV8Value> object,
               const CefV8ValueList& arguments,
               CefRefPtr<CefV8Value>& retval,
               CefString& exception) override {
    if (!setter_)
      return accessor_->Get(name_, object, retval, exception);
    // Script can fetch the setter and call it without an argument; the accessor then gets
    // undefined. Creating that value works because CallAsFunction has already pushed the context.
    CefRefPtr<CefV8Value> value = arguments.empty() ? CefV8Value::CreateUndefined() : arguments[0];
    accessor_->Set(name_, object, value, exception);
    return true;
  }

 private:
  CefRefPtr<CefV8Accessor> accessor_;
  CefString name_;
  bool setter_;

  IMPLEMENT_REFCOUNTING(AccessorFunction);
};

CefRefPtr<V8ContextImpl> LiveCurrentContext() {
  CefRefPtr<V8ContextImpl> context = CurrentContext();
  return context && context->IsValid() ? context : nullptr;
}

// `make` is a plain function pointer, so the lambdas passed in cannot capture and take their input
// through `argument`. It is read before this returns, which lets callers pass the address of a
// local.
CefRefPtr<CefV8Value> Create(JSValueRef (*make)(JSContextRef ctx, const void* argument), const void* argument) {
  CefRefPtr<V8ContextImpl> context = LiveCurrentContext();
  if (!context)
    return nullptr;
  return V8ValueImpl::Wrap(context, make(context->js(), argument));
}

JSObjectRef NewFunction(CefRefPtr<V8ContextImpl> context, const CefString& name, CefRefPtr<CefV8Handler> handler) {
  auto* data = new V8ObjectData();
  data->context = context;
  data->handler = handler;
  data->function_name = name;
  JSObjectRef function = MakeFunction(context->js(), data);
  // An object made from a class has no name property of its own, so one is defined, read-only and
  // not enumerable as on ordinary script functions. A failure is ignored: the function still
  // works, and GetFunctionName reads the name from `data`.
  context->DefineDataProperty(function, "name", JSValueMakeString(context->js(), JsString(name).get()),
                              kJSPropertyAttributeReadOnly | kJSPropertyAttributeDontEnum, nullptr);
  return function;
}

}  // namespace

// Protection keeps the engine from collecting a value that native code holds; registration lets
// the context reach the handle when it ends.
V8ValueImpl::V8ValueImpl(CefRefPtr<V8ContextImpl> context, JSValueRef value) : context_(context), value_(value) {
  JSValueProtect(context_->js(), value_);
  context_->AddValue(this);
}

V8ValueImpl::~V8ValueImpl() {
  if (!value_)
    return;
  context_->RemoveValue(this);
  JSValueUnprotect(context_->js(), value_);
}

// Null for a missing value or an ended context, so engine results can be passed straight in.
// Wrapping a value twice gives two handles, each with its own protection.
CefRefPtr<V8ValueImpl> V8ValueImpl::Wrap(CefRefPtr<V8ContextImpl> context, JSValueRef value) {
  if (!context || !context->IsValid() || !value)
    return nullptr;
  return new V8ValueImpl(context, value);
}

// Null and invalidated handles become undefined, so an argument list keeps its length and
// positions. The cast relies on V8ValueImpl being the class behind these values.
JSValueRef V8ValueImpl::Unwrap(JSContextRef ctx, CefRefPtr<CefV8Value> value) {
  auto* impl = static_cast<V8ValueImpl*>(value.get());
  return impl && impl->value_ ? impl->value_ : JSValueMakeUndefined(ctx);
}

// Must run while the engine context is still held, since unprotecting needs it. The handle does
// not leave the context's set here, and its destructor will not do so once `value_` is null, so
// the caller has to drop the pointer from that set.
void V8ValueImpl::Invalidate() {
  if (!value_)
    return;
  JSValueUnprotect(context_->js(), value_);
  value_ = nullptr;
}

JSObjectRef V8ValueImpl::object() const {
  if (!value_ || !JSValueIsObject(ctx(), value_))
    return nullptr;
  return JSValueToObject(ctx(), value_, nullptr);
}

// The exception stays on the handle until ClearException or a newer one replaces it; a later
// success does not clear it. No script text is passed, so its source line stays empty.
bool V8ValueImpl::TakeException(JSValueRef exception) {
  if (!exception)
    return false;
  exception_ = V8ExceptionImpl::Create(ctx(), exception, CefString(), 1);
  return true;
}

double V8ValueImpl::Number() const { return JSValueToNumber(ctx(), value_, nullptr); }

bool V8ValueImpl::IsUndefined() { return value_ && JSValueIsUndefined(ctx(), value_); }
bool V8ValueImpl::IsNull() { return value_ && JSValueIsNull(ctx(), value_); }
bool V8ValueImpl::IsBool() { return value_ && JSValueIsBoolean(ctx(), value_); }
bool V8ValueImpl::IsDouble() { return value_ && JSValueIsNumber(ctx(), value_); }
// Script numbers share one type here, so int and unsigned are overlapping ranges of it: 5 is both,
// -1 is int only, 3000000000 is unsigned only, and 1.5 is neither.
bool V8ValueImpl::IsInt() {
  return IsDouble() && IsIntegral(Number(), std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
}
bool V8ValueImpl::IsUInt() { return IsDouble() && IsIntegral(Number(), 0, std::numeric_limits<uint32_t>::max()); }
bool V8ValueImpl::IsDate() { return value_ && JSValueIsDate(ctx(), value_); }
bool V8ValueImpl::IsString() { return value_ && JSValueIsString(ctx(), value_); }
bool V8ValueImpl::IsObject() { return object() != nullptr; }
bool V8ValueImpl::IsArray() { return value_ && JSValueIsArray(ctx(), value_); }
bool V8ValueImpl::IsFunction() {
  JSObjectRef self = object();
  return self && JSObjectIsFunction(ctx(), self);
}

bool V8ValueImpl::IsSame(CefRefPtr<CefV8Value> that) {
  auto* other = static_cast<V8ValueImpl*>(that.get());
  return value_ && other && other->value_ && JSValueIsStrictEqual(ctx(), value_, other->value_);
}

bool V8ValueImpl::GetBoolValue() { return IsBool() && JSValueToBoolean(ctx(), value_); }

// An unsigned value above the int range keeps its 32 bits: 4294967295 gives -1. Fractions and
// numbers outside both ranges give 0. GetUIntValue mirrors this, turning -1 into 4294967295.
int32_t V8ValueImpl::GetIntValue() {
  if (IsInt())
    return static_cast<int32_t>(Number());
  return IsUInt() ? static_cast<int32_t>(static_cast<uint32_t>(Number())) : 0;
}

uint32_t V8ValueImpl::GetUIntValue() {
  if (IsUInt())
    return static_cast<uint32_t>(Number());
  return IsInt() ? static_cast<uint32_t>(static_cast<int32_t>(Number())) : 0;
}

double V8ValueImpl::GetDoubleValue() { return IsDouble() ? Number() : 0; }

CefTime V8ValueImpl::GetDateValue() {
  CefTime time;
  if (IsDate())
    time.SetDoubleT(Number() / 1000.0);
  return time;
}

CefString V8ValueImpl::GetStringValue() { return IsString() ? ValueToCefString(ctx(), value_) : CefString(); }

bool V8ValueImpl::ClearException() {
  exception_ = nullptr;
  return true;
}

bool V8ValueImpl::HasValue(const CefString& key) {
  JSObjectRef self = object();
  return self && JSObjectHasProperty(ctx(), self, JsString(key).get());
}

bool V8ValueImpl::HasValue(int index) { return index >= 0 && HasValue(CefString(std::to_string(index))); }

bool V8ValueImpl::DeleteValue(const CefString& key) {
  JSObjectRef self = object();
  if (!self)
    return false;
  JSValueRef exception = nullptr;
  const bool deleted = JSObjectDeleteProperty(ctx(), self, JsString(key).get(), &exception);
  return !TakeException(exception) && deleted;
}

bool V8ValueImpl::DeleteValue(int index) { return index >= 0 && DeleteValue(CefString(std::to_string(index))); }

// A missing property gives a handle on undefined. Null means that this handle is invalid or not an
// object, or that the read threw.
CefRefPtr<CefV8Value> V8ValueImpl::GetValue(const CefString& key) {
  JSObjectRef self = object();
  if (!self)
    return nullptr;
  JSValueRef exception = nullptr;
  JSValueRef result = JSObjectGetProperty(ctx(), self, JsString(key).get(), &exception);
  return TakeException(exception) ? nullptr : Wrap(context_, result);
}

CefRefPtr<CefV8Value> V8ValueImpl::GetValue(int index) {
  JSObjectRef self = object();
  if (!self || index < 0)
    return nullptr;
  JSValueRef exception = nullptr;
  JSValueRef result = JSObjectGetPropertyAtIndex(ctx(), self, static_cast<unsigned>(index), &exception);
  return TakeException(exception) ? nullptr : Wrap(context_, result);
}

bool V8ValueImpl::SetValue(const CefString& key, CefRefPtr<CefV8Value> value, PropertyAttribute attribute) {
  JSObjectRef self = object();
  if (!self || !value || !value->IsValid())
    return false;
  JSValueRef exception = nullptr;
  JSValueRef script_value = Unwrap(ctx(), value);
  // Without attributes this is a plain assignment, so setters and interceptors run. With them the
  // property is defined through the context instead, because an assignment cannot change the
  // attributes of a property that already exists.
  if (attribute == V8_PROPERTY_ATTRIBUTE_NONE) {
    JSObjectSetProperty(ctx(), self, JsString(key).get(), script_value, kJSPropertyAttributeNone, &exception);
    return !TakeException(exception);
  }
  const bool defined = context_->DefineDataProperty(self, key, script_value, ToJsAttributes(attribute), &exception);
  return !TakeException(exception) && defined;
}

bool V8ValueImpl::SetValue(int index, CefRefPtr<CefV8Value> value) {
  JSObjectRef self = object();
  if (!self || index < 0 || !value || !value->IsValid())
    return false;
  JSValueRef exception = nullptr;
  JSObjectSetPropertyAtIndex(ctx(), self, static_cast<unsigned>(index), Unwrap(ctx(), value), &exception);
  return !TakeException(exception);
}

bool V8ValueImpl::SetValue(const CefString& key, AccessControl, PropertyAttribute attribute) {
  V8ObjectData* data = value_ ? GetObjectData(ctx(), value_) : nullptr;
  return data && data->accessor && DefineAccessor(key, data->accessor, attribute);
}

// Getter and setter are separate functions around the same accessor, made in this value's own
// context whichever one is current. With the read-only bit there is no setter.
bool V8ValueImpl::DefineAccessor(const CefString& key, CefRefPtr<CefV8Accessor> accessor, PropertyAttribute attribute) {
  JSObjectRef self = object();
  if (!self || !accessor)
    return false;
  JSObjectRef getter = NewFunction(context_, key, new AccessorFunction(accessor, key, false));
  JSObjectRef setter = (attribute & V8_PROPERTY_ATTRIBUTE_READONLY)
                           ? nullptr
                           : NewFunction(context_, key, new AccessorFunction(accessor, key, true));
  JSValueRef exception = nullptr;
  const bool defined =
      context_->DefineAccessorProperty(self, key, getter, setter, ToJsAttributes(attribute), &exception);
  return !TakeException(exception) && defined;
}

// Appends to `keys` without clearing it. The engine lists enumerable names, inherited ones
// included, as a for-in loop does.
bool V8ValueImpl::GetKeys(std::vector<CefString>& keys) {
  JSObjectRef self = object();
  if (!self)
    return false;
  JSPropertyNameArrayRef names = JSObjectCopyPropertyNames(ctx(), self);
  const size_t count = JSPropertyNameArrayGetCount(names);
  for (size_t i = 0; i < count; ++i)
    keys.push_back(ToCefString(JSPropertyNameArrayGetNameAtIndex(names, i)));
  JSPropertyNameArrayRelease(names);
  return true;
}

bool V8ValueImpl::SetUserData(CefRefPtr<CefBaseRefCounted> user_data) {
  // User data lives with the script object, not the handle, so another handle on the same object
  // sees it. Objects the framework did not make cannot hold any.
  V8ObjectData* data = value_ ? GetObjectData(ctx(), value_) : nullptr;
  if (!data)
    return false;
  data->user_data = user_data;
  return true;
}

CefRefPtr<CefBaseRefCounted> V8ValueImpl::GetUserData() {
  V8ObjectData* data = value_ ? GetObjectData(ctx(), value_) : nullptr;
  return data ? data->user_data : nullptr;
}

int V8ValueImpl::GetArrayLength() {
  if (!IsArray())
    return 0;
  CefRefPtr<CefV8Value> length = GetValue("length");
  return length ? length->GetIntValue() : 0;
}

CefString V8ValueImpl::GetFunctionName() {
  if (!IsFunction())
    return CefString();
  // A framework function reports the name it was created with, without running script. For others
  // the name property is read, and the result is empty if that fails or is not a string.
  if (V8ObjectData* data = GetObjectData(ctx(), value_))
    return data->function_name;
  CefRefPtr<CefV8Value> name = GetValue("name");
  return name ? name->GetStringValue() : CefString();
}

CefRefPtr<CefV8Handler> V8ValueImpl::GetFunctionHandler() {
  V8ObjectData* data = value_ ? GetObjectData(ctx(), value_) : nullptr;
  return data ? data->handler : nullptr;
}

CefRefPtr<CefV8Value> V8ValueImpl::ExecuteFunction(CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments) {
  CefRefPtr<V8ContextImpl> current = LiveCurrentContext();
  return ExecuteFunctionWithContext(current ? current : context_, object, arguments);
}

CefRefPtr<CefV8Value> V8ValueImpl::ExecuteFunctionWithContext(CefRefPtr<CefV8Context> context,
                                                              CefRefPtr<CefV8Value> object,
                                                              const CefV8ValueList& arguments) {
  CefRefPtr<V8ContextImpl> target = static_cast<V8ContextImpl*>(context.get());
  if (!target || !target->IsValid() || !IsFunction())
    return nullptr;
  // A null `object` is allowed and leaves the engine to use the global object as `this`. A handle
  // that is invalid or not an object ends the call before any script runs.
  auto* receiver = static_cast<V8ValueImpl*>(object.get());
  if (receiver && !receiver->object())
    return nullptr;
  std::vector<JSValueRef> values;
  for (const CefRefPtr<CefV8Value>& argument : arguments)
    values.push_back(Unwrap(target->js(), argument));
  // Pushed as entered, so native code reached from the function can find the target through
  // EnteredContext. The scope pops it on return, also when the script threw.
  ContextScope scope(target, true);
  JSValueRef exception = nullptr;
  JSValueRef result = JSObjectCallAsFunction(target->js(), this->object(), receiver ? receiver->object() : nullptr,
                                             values.size(), values.data(), &exception);
  return TakeException(exception) ? nullptr : Wrap(target, result);
}

}  // namespace cef_internal

using cef_internal::V8ContextImpl;
using cef_internal::V8ValueImpl;

CefRefPtr<CefV8Value> CefV8Value::CreateUndefined() {
  return cef_internal::Create([](JSContextRef ctx, const void*) { return JSValueMakeUndefined(ctx); }, nullptr);
}

CefRefPtr<CefV8Value> CefV8Value::CreateNull() {
  return cef_internal::Create([](JSContextRef ctx, const void*) { return JSValueMakeNull(ctx); }, nullptr);
}

CefRefPtr<CefV8Value> CefV8Value::CreateBool(bool value) {
  return cef_internal::Create(
      [](JSContextRef ctx, const void* v) { return JSValueMakeBoolean(ctx, *static_cast<const bool*>(v)); }, &value);
}

// A double holds any 32-bit integer exactly, so nothing is lost and IsInt is true for the result.
CefRefPtr<CefV8Value> CefV8Value::CreateInt(int32_t value) { return CreateDouble(value); }

CefRefPtr<CefV8Value> CefV8Value::CreateUInt(uint32_t value) { return CreateDouble(value); }

CefRefPtr<CefV8Value> CefV8Value::CreateDouble(double value) {
  return cef_internal::Create(
      [](JSContextRef ctx, const void* v) { return JSValueMakeNumber(ctx, *static_cast<const double*>(v)); }, &value);
}

// CefTime gives seconds and script dates take milliseconds, so 1.5 becomes 1500. The lambda states
// its return type because JSObjectMakeDate yields a JSObjectRef, which would not match the pointer
// type of `make`.
CefRefPtr<CefV8Value> CefV8Value::CreateDate(const CefTime& date) {
  const double milliseconds = date.GetDoubleT() * 1000.0;
  return cef_internal::Create(
      [](JSContextRef ctx, const void* v) -> JSValueRef {
        JSValueRef time = JSValueMakeNumber(ctx, *static_cast<const double*>(v));
        return JSObjectMakeDate(ctx, 1, &time, nullptr);
      },
      &milliseconds);
}

CefRefPtr<CefV8Value> CefV8Value::CreateString(const CefString& value) {
  return cef_internal::Create(
      [](JSContextRef ctx, const void* v) {
        return JSValueMakeString(ctx, cef_internal::JsString(*static_cast<const CefString*>(v)).get());
      },
      &value);
}

CefRefPtr<CefV8Value> CefV8Value::CreateObject(CefRefPtr<CefV8Accessor> accessor,
                                               CefRefPtr<CefV8Interceptor> interceptor) {
  CefRefPtr<V8ContextImpl> context = cef_internal::LiveCurrentContext();
  if (!context)
    return nullptr;
  auto* data = new cef_internal::V8ObjectData();
  data->context = context;
  data->accessor = accessor;
  data->interceptor = interceptor;
  return V8ValueImpl::Wrap(context, cef_internal::MakeObject(context->js(), data));
}

// The array is made empty and then given its length, so a length of 3 means three holes that read
// as undefined. A negative length gives an empty array.
CefRefPtr<CefV8Value> CefV8Value::CreateArray(int length) {
  CefRefPtr<V8ContextImpl> context = cef_internal::LiveCurrentContext();
  if (!context)
    return nullptr;
  JSObjectRef array = JSObjectMakeArray(context->js(), 0, nullptr, nullptr);
  JSObjectSetProperty(context->js(), array, cef_internal::JsString("length").get(),
                      JSValueMakeNumber(context->js(), length > 0 ? length : 0), kJSPropertyAttributeNone, nullptr);
  return V8ValueImpl::Wrap(context, array);
}

CefRefPtr<CefV8Value> CefV8Value::CreateFunction(const CefString& name, CefRefPtr<CefV8Handler> handler) {
  CefRefPtr<V8ContextImpl> context = cef_internal::LiveCurrentContext();
  if (!context || !handler)
    return nullptr;
  return V8ValueImpl::Wrap(context, cef_internal::NewFunction(context, name, handler));
}
