// The main application's entry: brings the process up in its fixed order,
// runs the main loop and takes everything down again.
#include <signal.h>
#include <unistd.h>

#include <memory>

#include "include/cef_app.h"
#include "include/cef_command_line.h"
#include "platform/desktop/perform_on_main.h"
#include "platform/process/process_list.h"
#include "services/server/MServer.h"
#include "services/websocket/web_socket_factory.h"
#include "shell/client_app_browser.h"
#include "shell/client_app_delegate.h"
#include "shell/client_application.h"
#include "shell/client_switches.h"
#include "shell/crash/exception_delegate.h"
#include "shell/crash/signal_handler.h"
#include "shell/file_info_util.h"
#include "shell/main_context_impl.h"
#include "shell/main_message_loop_external_pump.h"
#include "shell/main_message_loop_std.h"
#include "shell/test_runner.h"
#include "shell/window_helper.h"

namespace client {
namespace {

constexpr int kServerThreads = 10;
constexpr int kServerPort = 55239;
// The process name of the main executable.
const char kInstanceName[] = "tillora";
constexpr int kInitializeFailed = 1;

// restart.ini asks for a clean: the whole data folder goes, restart.ini with
// it, so the next start cleans nothing.
void CleanOnRequest() {
  if (!WindowHelper::m_pInstance)
    WindowHelper::m_pInstance = new WindowHelper();
  if (!WindowHelper::m_pInstance->GetWillClean())
    return;
  DeleteDirectory(WindowHelper::m_pInstance->GetCachePath());
  WindowHelper::m_pInstance->SetWillClean(0);
}

// An older instance may still be shutting down; it goes at once. Only
// processes of this user, and never this one.
void KillOlderInstances() {
  const pid_t self = getpid();
  const uid_t user = getuid();
  for (pid_t pid : platform::process::ListAllPids()) {
    if (pid == 0 || pid == self || platform::process::ProcessName(pid) != kInstanceName)
      continue;
    if (platform::process::ProcessOwner(pid) == user)
      kill(pid, SIGKILL);
  }
}

// The WebSocket client's threads run the library's code for as long as they
// live, and the library's static objects (its handshake tables among them)
// go with the process exit: the threads end before that.
void EndWebSocketClient() {
  delete WebSocketFactory::m_pInstance;
  WebSocketFactory::m_pInstance = nullptr;
}

std::unique_ptr<MainMessageLoop> MakeMessageLoop(const CefSettings& settings) {
  if (settings.external_message_pump)
    return MainMessageLoopExternalPump::Create();
  return std::make_unique<MainMessageLoopStd>();
}

int RunMain(int argc, char* argv[]) {
  const int port = StartServer(kServerThreads, kServerPort);
  if (port == 0)
    return 0;
  InstallExceptionDelegate();
  InstallSignalHandler();
  CefMainArgs main_args(argc, argv);
  CleanOnRequest();
  KillOlderInstances();

  ClientApplication* application = ClientApplication::sharedApplication();

  CefRefPtr<CefCommandLine> command_line = CefCommandLine::CreateCommandLine();
  command_line->InitFromArgv(argc, argv);
  CefRefPtr<CefApp> app;
  if (ClientApp::GetProcessType(command_line) == ClientApp::BrowserProcess)
    app = new ClientAppBrowser();

  auto context = std::make_unique<MainContextImpl>(command_line, true);
  CefSettings settings;
  context->PopulateSettings(&settings);
  std::unique_ptr<MainMessageLoop> message_loop = MakeMessageLoop(settings);

  // Without the framework there is no window manager to run for.
  if (!context->Initialize(main_args, settings, app, nullptr)) {
    StopServer();
    return kInitializeFailed;
  }
  test_runner::RegisterSchemeHandlers();

  auto delegate = std::make_unique<ClientAppDelegate>(!command_line->HasSwitch(switches::kHideControls),
                                                      settings.windowless_rendering_enabled != 0);
  ClientAppDelegate* first_window_delegate = delegate.get();
  platform::desktop::PerformOnMainThread([first_window_delegate, port] {
    first_window_delegate->createApplication(port);
  });
  const int result = message_loop->Run();

  context->Shutdown();
  // A late terminate: finds no delegate instead of a freed one.
  application->setDelegate(nullptr);
  delegate.reset();
  message_loop.reset();
  context.reset();
  EndWebSocketClient();
  return result;
}

}  // namespace
}  // namespace client

int main(int argc, char* argv[]) { return client::RunMain(argc, argv); }
