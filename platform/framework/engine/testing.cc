#include "include/test/cef_framework_testing.h"
#include "platform/framework/engine/browser_impl.h"
#include "platform/framework/engine/renderer_host.h"
#include "platform/framework/ipc/protocol.h"

namespace cef_testing {

void SetInProcessRenderer(std::function<void(int fd)> runner) {
  cef_engine::RendererHost::SetInProcessRunner(std::move(runner));
}

void FocusElement(CefRefPtr<CefFrame> frame, const std::string& element_id) {
  CefRefPtr<CefBrowser> browser = frame ? frame->GetBrowser() : nullptr;
  auto* impl = static_cast<cef_engine::BrowserImpl*>(browser.get());
  if (!impl)
    return;
  impl->SendToRenderer(ipc::MessageWriter(ipc::kFocusElement)
                           .Int32(impl->GetIdentifier())
                           .Int64(frame->GetIdentifier())
                           .String(element_id)
                           .Take());
}

size_t LiveBrowserCount() { return cef_engine::BrowserImpl::All().size(); }

}  // namespace cef_testing
