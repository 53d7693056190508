// Reports the focus changes of a frame's document, seen through the DOM's
// own focus events, to the frame's browser. The listeners run in the
// framework's script world, where the page cannot remove or fool them.
#pragma once

#include <JavaScriptCore/JavaScript.h>

#include "include/base/cef_ref_counted.h"

namespace cef_internal {

class RendererFrame;

// `isolated` is the frame's context in the framework's script world, for
// the document that has just replaced the frame's window.
void WatchFocus(CefRefPtr<RendererFrame> frame, JSGlobalContextRef isolated);

}  // namespace cef_internal
