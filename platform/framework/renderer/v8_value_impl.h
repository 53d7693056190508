// A script value held by native code: one protected JavaScriptCore value of
// a context. It turns invalid when that context is released.
#pragma once

#include <JavaScriptCore/JavaScript.h>

#include "include/cef_v8.h"
#include "platform/framework/renderer/v8_context_impl.h"

namespace cef_internal {

class V8ValueImpl : public CefV8Value {
 public:
  // Null when `context` is null or released.
  static CefRefPtr<V8ValueImpl> Wrap(CefRefPtr<V8ContextImpl> context, JSValueRef value);
  // The script value of `value`; undefined for a null or invalid one.
  static JSValueRef Unwrap(JSContextRef ctx, CefRefPtr<CefV8Value> value);

  ~V8ValueImpl() override;

  // Called by the context when it is released.
  void Invalidate();
  JSValueRef value() const { return value_; }

  bool IsValid() override { return value_ != nullptr; }
  bool IsUndefined() override;
  bool IsNull() override;
  bool IsBool() override;
  bool IsInt() override;
  bool IsUInt() override;
  bool IsDouble() override;
  bool IsDate() override;
  bool IsString() override;
  bool IsObject() override;
  bool IsArray() override;
  bool IsFunction() override;
  bool IsSame(CefRefPtr<CefV8Value> that) override;

  bool GetBoolValue() override;
  int32_t GetIntValue() override;
  uint32_t GetUIntValue() override;
  double GetDoubleValue() override;
  CefTime GetDateValue() override;
  CefString GetStringValue() override;

  bool HasException() override { return exception_ != nullptr; }
  CefRefPtr<CefV8Exception> GetException() override { return exception_; }
  bool ClearException() override;

  bool HasValue(const CefString& key) override;
  bool HasValue(int index) override;
  bool DeleteValue(const CefString& key) override;
  bool DeleteValue(int index) override;
  CefRefPtr<CefV8Value> GetValue(const CefString& key) override;
  CefRefPtr<CefV8Value> GetValue(int index) override;
  bool SetValue(const CefString& key, CefRefPtr<CefV8Value> value, PropertyAttribute attribute) override;
  bool SetValue(int index, CefRefPtr<CefV8Value> value) override;
  bool SetValue(const CefString& key, AccessControl settings, PropertyAttribute attribute) override;
  bool GetKeys(std::vector<CefString>& keys) override;
  bool SetUserData(CefRefPtr<CefBaseRefCounted> user_data) override;
  CefRefPtr<CefBaseRefCounted> GetUserData() override;

  int GetArrayLength() override;

  CefString GetFunctionName() override;
  CefRefPtr<CefV8Handler> GetFunctionHandler() override;
  CefRefPtr<CefV8Value> ExecuteFunction(CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments) override;
  CefRefPtr<CefV8Value> ExecuteFunctionWithContext(CefRefPtr<CefV8Context> context,
                                                   CefRefPtr<CefV8Value> object,
                                                   const CefV8ValueList& arguments) override;

  // Declares `key` as a property served by `accessor`, whatever object this
  // is (the window included).
  bool DefineAccessor(const CefString& key, CefRefPtr<CefV8Accessor> accessor, PropertyAttribute attribute);

 private:
  V8ValueImpl(CefRefPtr<V8ContextImpl> context, JSValueRef value);

  JSContextRef ctx() const { return context_->js(); }
  // Null unless this is a valid object.
  JSObjectRef object() const;
  // Records `exception` as this value's; true when there was one.
  bool TakeException(JSValueRef exception);
  double Number() const;

  CefRefPtr<V8ContextImpl> context_;
  JSValueRef value_;
  CefRefPtr<CefV8Exception> exception_;

  IMPLEMENT_REFCOUNTING(V8ValueImpl);
};

}  // namespace cef_internal
