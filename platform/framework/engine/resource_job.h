// One resource load the way the framework does it: the client's request
// handler first (OnBeforeResourceLoad, GetResourceHandler), then the scheme
// handler factories, then the network (plain http) or the loaded
// extensions' folders (chrome-extension); the response filter last. Answers
// are given back as they are, redirects included: whoever asked follows
// them.
#pragma once

#include <functional>

#include "include/cef_browser.h"
#include "include/cef_request.h"
#include "platform/framework/engine/load_result.h"

namespace cef_engine {

class BrowserImpl;

class ResourceLoad : public virtual CefBaseRefCounted {
 public:
  // Any thread. The load stops and its `done` does not run.
  virtual void Cancel() = 0;
};

// Any thread. `browser` is null for a request no browser of the framework
// made; only the factories registered for every context answer it then.
// `done` runs once, on the IO thread, unless the load is cancelled first.
CefRefPtr<ResourceLoad> StartResourceLoad(CefRefPtr<BrowserImpl> browser, CefRefPtr<CefFrame> frame,
                                          CefRefPtr<CefRequest> request, std::function<void(const LoadResult&)> done);

}  // namespace cef_engine
