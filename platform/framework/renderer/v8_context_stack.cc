/*
 * Keeps a per-thread stack of script contexts, each marked as entered or not, in which pushes and
 * pops must nest strictly; the current context is the top entry, while the entered one is found by
 * skipping entries pushed as not entered.
 */
#include "platform/framework/renderer/v8_context_stack.h"

#include <vector>

#include "platform/framework/renderer/v8_context_impl.h"

namespace cef_internal {
namespace {

struct Entry {
  CefRefPtr<V8ContextImpl> context;
  bool entered;
};

std::vector<Entry>& Stack() {
  thread_local std::vector<Entry> stack;
  return stack;
}

}  // namespace

void PushContext(CefRefPtr<V8ContextImpl> context, bool entered) { Stack().push_back({context, entered}); }

// A mismatch leaves the stack untouched, so an exit out of order cannot drop another caller's
// entry.
bool PopContext(const V8ContextImpl* context) {
  std::vector<Entry>& stack = Stack();
  if (stack.empty() || stack.back().context.get() != context)
    return false;
  stack.pop_back();
  return true;
}

CefRefPtr<V8ContextImpl> CurrentContext() {
  const std::vector<Entry>& stack = Stack();
  return stack.empty() ? nullptr : stack.back().context;
}

CefRefPtr<V8ContextImpl> EnteredContext() {
  const std::vector<Entry>& stack = Stack();
  // With A entered and B above it not entered, the current context is B but this returns A.
  for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
    if (it->entered)
      return it->context;
  }
  return nullptr;
}

ContextScope::ContextScope(CefRefPtr<V8ContextImpl> context, bool entered) : context_(context) {
  PushContext(context_, entered);
}

ContextScope::~ContextScope() { PopContext(context_.get()); }

}  // namespace cef_internal
