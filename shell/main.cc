// The main application's entry: brings the process up in its fixed order,
// runs the main loop and takes everything down again.
#include <memory>

#include "include/cef_app.h"
#include "include/cef_command_line.h"
#include "shell/client_app_browser.h"
#include "shell/main_context_impl.h"
#include "shell/main_message_loop_external_pump.h"
#include "shell/main_message_loop_std.h"

namespace client {
namespace {

int RunMain(int argc, char* argv[]) {
  CefMainArgs main_args(argc, argv);

  CefRefPtr<CefCommandLine> command_line = CefCommandLine::CreateCommandLine();
  command_line->InitFromArgv(argc, argv);

  CefRefPtr<CefApp> app;
  if (ClientApp::GetProcessType(command_line) == ClientApp::BrowserProcess)
    app = new ClientAppBrowser();

  auto context = std::make_unique<MainContextImpl>(command_line, true);

  CefSettings settings;
  context->PopulateSettings(&settings);

  std::unique_ptr<MainMessageLoop> message_loop;
  if (settings.external_message_pump)
    message_loop = MainMessageLoopExternalPump::Create();
  else
    message_loop = std::make_unique<MainMessageLoopStd>();

  context->Initialize(main_args, settings, app, nullptr);

  // No window opens yet, so the loop ends as soon as start-up work has run.
  message_loop->PostClosure([] { MainMessageLoop::Get()->Quit(); });
  const int result = message_loop->Run();

  context->Shutdown();
  message_loop.reset();
  context.reset();
  return result;
}

}  // namespace
}  // namespace client

int main(int argc, char* argv[]) { return client::RunMain(argc, argv); }
