#include "include/test/cef_framework_testing.h"
#include "platform/framework/engine/browser_impl.h"
#include "platform/framework/engine/renderer_host.h"

namespace cef_testing {

void SetInProcessRenderer(std::function<void(int fd)> runner) {
  cef_engine::RendererHost::SetInProcessRunner(std::move(runner));
}

size_t LiveBrowserCount() { return cef_engine::BrowserImpl::All().size(); }

}  // namespace cef_testing
