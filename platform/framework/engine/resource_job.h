// One resource load the way the framework does it: the client's request
// handler first (OnBeforeResourceLoad, GetResourceHandler), then the scheme
// handler factories, then the network; the response filter last.
#pragma once

#include <functional>

#include "include/cef_browser.h"
#include "include/cef_request.h"
#include "platform/framework/engine/load_result.h"

namespace cef_engine {

class BrowserImpl;

// Any thread. `done` runs on the UI thread, once.
void StartResourceLoad(CefRefPtr<BrowserImpl> browser, CefRefPtr<CefFrame> frame, CefRefPtr<CefRequest> request,
                       std::function<void(const LoadResult&)> done);

}  // namespace cef_engine
