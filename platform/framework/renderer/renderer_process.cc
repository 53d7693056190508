/*
 * Sets up the single renderer of a web process and routes WebKit's signals to it. Start binds the
 * run loop, creates the process object and connects the signals before the handler hears anything.
 * A created page becomes a browser stored under its page id, and a cleared window object is passed
 * to the browser found under that same id. Removal takes the browser out of the map before the
 * handler is told.
 */
#include "platform/framework/renderer/renderer_process.h"

#include <webkit2/webkit-web-extension.h>

#include "platform/framework/renderer/renderer_browser.h"
#include "platform/framework/renderer/v8_object_data.h"
#include "platform/framework/renderer/web_process_start.h"
#include "platform/framework/src/renderer_thread.h"
#include "platform/runloop/run_loop.h"

namespace cef_internal {
namespace {

// Stands in when the application has no render-process handler.
class DefaultRenderProcessHandler : public CefRenderProcessHandler {
  IMPLEMENT_REFCOUNTING(DefaultRenderProcessHandler);
};

// Accepts a null application, and always gives a handler, so handler_ is called without null
// tests.
CefRefPtr<CefRenderProcessHandler> HandlerOf(CefRefPtr<CefApp> application) {
  CefRefPtr<CefRenderProcessHandler> handler = application ? application->GetRenderProcessHandler() : nullptr;
  return handler ? handler : new DefaultRenderProcessHandler();
}

RendererProcess* g_process = nullptr;

}  // namespace

RendererProcess::RendererProcess(CefRefPtr<CefRenderProcessHandler> handler, std::string request_token)
    : handler_(handler), request_token_(std::move(request_token)), isolated_world_(webkit_script_world_new()) {}

bool RendererProcess::Start(CefRefPtr<CefApp> application) {
  const WebProcessStart* start = GetWebProcessStart();
  // A second call fails as well; otherwise the signals would be connected twice and each page
  // reported twice.
  if (!start || g_process)
    return false;
  // Bound and registered before the handler's first call, which may already post tasks to the
  // renderer thread.
  platform::RunLoop::Main()->BindToCurrentThread();
  RegisterRendererLoop(platform::RunLoop::Main());
  // Lives as long as the web process, like the pages that call into it.
  g_process = new RendererProcess(HandlerOf(application), start->data.request_token);
  g_signal_connect(start->extension, "page-created", G_CALLBACK(PageCreated), g_process);
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared", G_CALLBACK(WindowObjectCleared),
                   g_process);
  g_process->handler_->OnRenderThreadCreated(start->data.extra_info);
  g_process->handler_->OnWebKitInitialized();
  return true;
}

RendererProcess* RendererProcess::Get() { return g_process; }

void RendererProcess::PageCreated(WebKitWebExtension*, WebKitWebPage* page, void* self) {
  auto* process = static_cast<RendererProcess*>(self);
  FreeCollectedObjectData();
  CefRefPtr<RendererBrowser> browser = new RendererBrowser(page);
  // Stored before the handler is told, so FindBrowser already finds the browser from within
  // OnBrowserCreated.
  process->browsers_[webkit_web_page_get_id(page)] = browser;
  process->handler_->OnBrowserCreated(browser);
}

void RendererProcess::WindowObjectCleared(WebKitScriptWorld*, WebKitWebPage* page, WebKitFrame* frame, void* self) {
  auto* process = static_cast<RendererProcess*>(self);
  FreeCollectedObjectData();
  const auto it = process->browsers_.find(webkit_web_page_get_id(page));
  if (it != process->browsers_.end())
    it->second->OnWindowObjectCleared(frame);
}

CefRefPtr<RendererBrowser> RendererProcess::FindBrowser(int identifier) const {
  const auto it = browsers_.find(static_cast<uint64_t>(identifier));
  return it == browsers_.end() ? nullptr : it->second;
}

void RendererProcess::RemoveBrowser(uint64_t page_id) {
  const auto it = browsers_.find(page_id);
  if (it == browsers_.end())
    return;
  // Holds the browser through the handler's call once the map has let go of it. An id that is not
  // in the map, as on a repeated removal, does not reach the handler.
  CefRefPtr<RendererBrowser> browser = it->second;
  browsers_.erase(it);
  handler_->OnBrowserDestroyed(browser);
}

}  // namespace cef_internal
