// Sub-process dispatch. It lives with the renderer so that only the helper
// module, which WebKit loads into its web processes, links the renderer.
#include "include/cef_app.h"
#include "platform/framework/renderer/renderer_process.h"
#include "platform/framework/src/framework_state.h"

int CefExecuteProcess(const CefMainArgs& args, CefRefPtr<CefApp> application, void*) {
  CefRefPtr<CefCommandLine> command_line = CefCommandLine::CreateCommandLine();
  command_line->InitFromArgv(args.argc, args.argv);
  if (!command_line->HasSwitch("type"))
    return -1;
  {
    cef_internal::FrameworkState& state = cef_internal::State();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.global_command_line = command_line;
  }
  cef_internal::RegisterCustomSchemes(application);
  const std::string type = command_line->GetSwitchValue("type");
  if (application)
    application->OnBeforeCommandLineProcessing(type, command_line);
  // WebKit runs the GPU, network and other helper processes itself.
  if (type != "renderer")
    return 0;
  // The renderer lives on in the web process, driven by WebKit's signals.
  return cef_internal::RendererProcess::Start(application) ? 0 : 1;
}
