// What a page gets from the renderer in every context: window, console,
// alert/confirm/prompt, window.open, document.title and location.
#pragma once

#include "include/base/cef_ref_counted.h"
#include "platform/framework/renderer/v8_context_impl.h"

namespace cef_internal {

class RendererFrame;

// With `context` entered, before any of the document's scripts run.
void InstallPageBindings(CefRefPtr<RendererFrame> frame, CefRefPtr<V8ContextImpl> context);

}  // namespace cef_internal
