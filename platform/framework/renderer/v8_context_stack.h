// The contexts a renderer thread is inside of, innermost last. The renderer
// pushes a context, as entered, while it runs a document's script or a
// framework callback that may use script values; a native function or
// accessor pushes its own creation context, not entered, while it runs.
// Each renderer thread has its own stack.
#pragma once

#include "include/base/cef_ref_counted.h"

namespace cef_internal {

class V8ContextImpl;

void PushContext(CefRefPtr<V8ContextImpl> context, bool entered);
// False when `context` is not the innermost one.
bool PopContext(const V8ContextImpl* context);
CefRefPtr<V8ContextImpl> CurrentContext();
CefRefPtr<V8ContextImpl> EnteredContext();

// Keeps `context` on the stack for the scope's life.
class ContextScope {
 public:
  ContextScope(CefRefPtr<V8ContextImpl> context, bool entered);
  ~ContextScope();
  ContextScope(const ContextScope&) = delete;
  ContextScope& operator=(const ContextScope&) = delete;

 private:
  CefRefPtr<V8ContextImpl> context_;
};

}  // namespace cef_internal
