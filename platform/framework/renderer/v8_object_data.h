// What the framework keeps with the objects and functions it makes: the
// JavaScriptCore classes behind CefV8Value::CreateObject and CreateFunction,
// and their native state.
#pragma once

#include <JavaScriptCore/JavaScript.h>

#include "include/cef_v8.h"
#include "platform/framework/renderer/v8_context_impl.h"

namespace cef_internal {

struct V8ObjectData {
  CefRefPtr<V8ContextImpl> context;  // The one the object was made in.
  CefRefPtr<CefV8Accessor> accessor;
  CefRefPtr<CefV8Interceptor> interceptor;
  CefRefPtr<CefV8Handler> handler;  // Functions only.
  CefString function_name;
  CefRefPtr<CefBaseRefCounted> user_data;
};

// Takes ownership of `data`; the object frees it once collected.
JSObjectRef MakeObject(JSContextRef ctx, V8ObjectData* data);
JSObjectRef MakeFunction(JSContextRef ctx, V8ObjectData* data);
// Null for objects the framework did not make.
V8ObjectData* GetObjectData(JSContextRef ctx, JSValueRef value);

// The engine collects objects at moments when no native code may run, so
// the state of collected objects is freed later, here. The renderer calls
// this on its thread whenever WebKit hands it control.
void FreeCollectedObjectData();

}  // namespace cef_internal
