/*
 * Keeps the renderer on the stack, so it lives exactly as long as its run.
 */
#include "platform/framework/renderer/renderer_main.h"

#include "platform/framework/renderer/renderer_process.h"

namespace cef_internal {

int RunRendererProcess(int fd, CefRefPtr<CefApp> application) {
  RendererProcess process(fd, application);
  return process.Run();
}

}  // namespace cef_internal
