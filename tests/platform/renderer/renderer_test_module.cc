// The module WebKit loads into the renderer tests' web processes: the
// framework's renderer with the tests' application and checks.
#include "include/cef_app.h"
#include "include/cef_web_process.h"
#include "tests/platform/renderer/test_render_app.h"

extern "C" __attribute__((visibility("default"))) void webkit_web_extension_initialize_with_user_data(
    void* extension, void* initialization_data) {
  const CefMainArgs args = CefMainArgsForWebProcess(extension, initialization_data);
  CefExecuteProcess(args, new renderer_test::TestRenderApp(), nullptr);
}
