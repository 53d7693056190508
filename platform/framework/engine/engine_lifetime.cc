/*
 * Brings up the toolkit and the engine, and takes the engine down again: browsers first, then the
 * web contexts, and last the proxy started before them.
 */
#include "platform/framework/engine/engine_lifetime.h"

#include <gtk/gtk.h>

#include "include/base/cef_logging.h"
#include "platform/framework/engine/browser_impl.h"
#include "platform/framework/engine/loopback_proxy.h"
#include "platform/framework/engine/sanitizer_runtime.h"
#include "platform/framework/engine/web_context.h"

namespace cef_engine {

bool StartToolkit() {
  // Before the framework's threads start: it changes the environment.
  PreloadSanitizerRuntimeInChildren();
  // False when GTK cannot start, for instance without a display; the process goes on.
  return gtk_init_check(nullptr, nullptr);
}

void StartEngine() {
  if (!LoopbackProxy::Start())
    LOG(ERROR) << "the loopback proxy did not start: plain http pages will not load";
  WebContext::AddScheme("chrome-extension");
}

void StopEngine() {
  for (auto& browser : BrowserImpl::All())
    browser->Destroy();
  WebContext::ReleaseAll();
  LoopbackProxy::Stop();
}

}  // namespace cef_engine
