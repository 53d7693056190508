#pragma once

#include "include/cef_app.h"

namespace cef_internal {

// Runs a renderer on the calling thread, which becomes the renderer's main
// thread, over the connected socket `fd` (taken over), until the browser
// process closes it. Returns the process exit code.
int RunRendererProcess(int fd, CefRefPtr<CefApp> application);

}  // namespace cef_internal
