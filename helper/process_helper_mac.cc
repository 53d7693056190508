// The helper executable: the framework starts it for every sub-process.
#include "helper/client_app_other.h"
#include "helper/client_app_renderer.h"
#include "include/cef_app.h"
#include "include/cef_command_line.h"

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

int main(int argc, char* argv[]) { return client::RunMain(argc, argv); }
