// The script context of one frame's document: the JavaScriptCore global
// context WebKit made for it, held until the document goes.
#pragma once

#include <JavaScriptCore/JavaScript.h>

#include <unordered_set>

#include "include/cef_v8.h"

namespace cef_internal {

class V8ValueImpl;

class V8ContextImpl : public CefV8Context {
 public:
  // Before any script of the document has run, so the context's own
  // intrinsics are taken as the engine made them.
  V8ContextImpl(JSGlobalContextRef context, CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame);
  ~V8ContextImpl() override;

  bool IsValid() override { return ctx_ != nullptr; }
  CefRefPtr<CefBrowser> GetBrowser() override { return browser_; }
  CefRefPtr<CefFrame> GetFrame() override { return frame_; }
  CefRefPtr<CefV8Value> GetGlobal() override;
  bool Enter() override;
  bool Exit() override;
  bool IsSame(CefRefPtr<CefV8Context> that) override { return that.get() == this; }
  bool Eval(const CefString& code,
            const CefString& script_url,
            int start_line,
            CefRefPtr<CefV8Value>& retval,
            CefRefPtr<CefV8Exception>& exception) override;

  // Ends the context: every value made in it turns invalid and the script
  // engine may collect its objects.
  void Invalidate();

  // Null once released.
  JSGlobalContextRef js() const { return ctx_; }
  JSObjectRef global() const { return JSContextGetGlobalObject(ctx_); }
  JSObjectRef function_prototype() const { return function_prototype_; }

  // Runs `code` with this context entered; null with `exception` set when
  // it threw.
  JSValueRef Evaluate(const CefString& code, const CefString& script_url, int start_line, JSValueRef* exception);

  // Object.defineProperty as it was before any page script ran, so pages
  // cannot change how native properties are made.
  bool DefineDataProperty(JSObjectRef object,
                          const CefString& key,
                          JSValueRef value,
                          int attributes,
                          JSValueRef* exception);
  // `setter` may be null (the property is then read-only).
  bool DefineAccessorProperty(JSObjectRef object,
                              const CefString& key,
                              JSObjectRef getter,
                              JSObjectRef setter,
                              int attributes,
                              JSValueRef* exception);

  void AddValue(V8ValueImpl* value) { values_.insert(value); }
  void RemoveValue(V8ValueImpl* value) { values_.erase(value); }

 private:
  JSObjectRef Intrinsic(const char* expression);
  // A descriptor object without a prototype, so no inherited accessor of
  // the page sees it.
  JSObjectRef NewDescriptor(int attributes);
  bool Define(JSObjectRef object, const CefString& key, JSObjectRef descriptor, JSValueRef* exception);

  JSGlobalContextRef ctx_;
  CefRefPtr<CefBrowser> browser_;
  CefRefPtr<CefFrame> frame_;
  JSObjectRef object_constructor_ = nullptr;
  JSObjectRef define_property_ = nullptr;
  JSObjectRef function_prototype_ = nullptr;
  std::unordered_set<V8ValueImpl*> values_;

  IMPLEMENT_REFCOUNTING(V8ContextImpl);
};

}  // namespace cef_internal
