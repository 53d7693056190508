// The framework's entry points: start-up and shut-down and the UI thread's
// loop. Sub-processes start in CefExecuteProcess, which the renderer library
// holds.
#include <filesystem>

#include "include/base/cef_logging.h"
#include "include/cef_app.h"
#include "platform/framework/engine/engine_lifetime.h"
#include "platform/framework/src/framework_state.h"
#include "platform/runloop/run_loop.h"

namespace {

CefRefPtr<CefCommandLine> CommandLineFromArgs(const CefMainArgs& args) {
  CefRefPtr<CefCommandLine> command_line = CefCommandLine::CreateCommandLine();
  command_line->InitFromArgv(args.argc, args.argv);
  return command_line;
}

// The framework keeps its cache on disk from the start, in a folder it
// makes with every folder above it; one that cannot be made leaves the
// cache in memory.
void MakeCacheFolder(const CefString& cache_path) {
  const std::string path = cache_path.ToString();
  if (path.empty())
    return;
  std::error_code ignored;
  std::filesystem::create_directories(path, ignored);
}

}  // namespace

using cef_internal::FrameworkState;
using cef_internal::State;

bool CefInitialize(const CefMainArgs& args, const CefSettings& settings, CefRefPtr<CefApp> application, void*) {
  FrameworkState& state = State();
  CefRefPtr<CefCommandLine> command_line = settings.command_line_args_disabled
                                               ? CefCommandLine::CreateCommandLine()
                                               : CommandLineFromArgs(args);
  {
    std::lock_guard<std::mutex> lock(state.mutex);
    if (state.initialized)
      return false;
    if (state.fail_next_initialize) {
      state.fail_next_initialize = false;
      return false;
    }
  }
  // Without a display there is nothing to show pages on: the start fails
  // before the application hears anything.
  if (!cef_engine::StartToolkit())
    return false;
  {
    std::lock_guard<std::mutex> lock(state.mutex);
    state.global_command_line = command_line;
  }

  cef_internal::RegisterCustomSchemes(application);
  if (application)
    application->OnBeforeCommandLineProcessing(CefString(), command_line);
  cef_logging::SetMinLogSeverity(settings.log_severity);
  MakeCacheFolder(settings.cache_path);

  platform::RunLoop::Main()->BindToCurrentThread();
  {
    std::lock_guard<std::mutex> lock(state.mutex);
    state.settings = settings;
    state.application = application;
    state.io_thread = std::make_unique<cef_internal::TaskThread>();
    state.file_thread = std::make_unique<cef_internal::TaskThread>();
    state.network_thread = std::make_unique<cef_internal::TaskThread>();
    state.initialized = true;
  }
  cef_engine::StartEngine();

  if (application) {
    if (CefRefPtr<CefBrowserProcessHandler> handler = application->GetBrowserProcessHandler())
      handler->OnContextInitialized();
  }
  return true;
}

void CefShutdown() {
  FrameworkState& state = State();
  {
    std::lock_guard<std::mutex> lock(state.mutex);
    if (!state.initialized)
      return;
  }
  cef_engine::StopEngine();

  std::unique_ptr<cef_internal::TaskThread> io_thread, file_thread, network_thread;
  CefRefPtr<CefApp> application;
  {
    std::lock_guard<std::mutex> lock(state.mutex);
    state.initialized = false;
    ++state.generation;
    io_thread.swap(state.io_thread);
    file_thread.swap(state.file_thread);
    network_thread.swap(state.network_thread);
    application.swap(state.application);
    state.settings = CefSettings();
  }
  // The threads are joined here, outside the lock, since their last tasks
  // may still post.
}

void CefDoMessageLoopWork() { platform::RunLoop::Main()->RunOnce(); }

void CefRunMessageLoop() { platform::RunLoop::Main()->Run(); }

void CefQuitMessageLoop() { platform::RunLoop::Main()->Quit(); }
