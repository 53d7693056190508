// The helper: WebKit loads it into every web process it starts, and each
// web process becomes one of the framework's renderer processes.
#include "helper/client_app_other.h"
#include "helper/client_app_renderer.h"
#include "include/cef_app.h"
#include "include/cef_command_line.h"
#include "include/cef_web_process.h"

namespace client {
namespace {

int RunMain(int argc, char* argv[]) {
  CefMainArgs main_args(argc, argv);

  CefRefPtr<CefCommandLine> command_line = CefCommandLine::CreateCommandLine();
  command_line->InitFromArgv(argc, argv);

  // Started without "type" the helper is asked to be a browser process,
  // which it never is: it gets no application object.
  CefRefPtr<CefApp> app;
  switch (ClientApp::GetProcessType(command_line)) {
    case ClientApp::RendererProcess:
      app = new ClientAppRenderer();
      break;
    case ClientApp::OtherProcess:
      app = new ClientAppOther();
      break;
    default:
      break;
  }
  return CefExecuteProcess(main_args, app, nullptr);
}

}  // namespace
}  // namespace client

// WebKit's way into the module, once per web process before any page exists:
// the process's main, with the renderer's command line from the data the
// browser process gave its web processes. The renderer stays set up when it
// returns, and the web process goes on.
extern "C" __attribute__((visibility("default"))) void webkit_web_extension_initialize_with_user_data(
    void* extension, void* initialization_data) {
  const CefMainArgs args = CefMainArgsForWebProcess(extension, initialization_data);
  client::RunMain(args.argc, args.argv);
}
