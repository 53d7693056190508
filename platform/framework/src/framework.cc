// The framework's entry points: start-up and shut-down and the UI thread's
// loop. Sub-processes start in CefExecuteProcess, which the renderer library
// holds.
#include <filesystem>

#include "include/base/cef_logging.h"
#include "include/cef_app.h"
#include "platform/framework/engine/browser_registry.h"
#include "platform/framework/src/framework_state.h"
#include "platform/runloop/run_loop.h"

namespace cef_internal {

FrameworkState& State() {
  // Intentionally leaked: threads that are never joined may still post.
  static FrameworkState* state = new FrameworkState();
  return *state;
}

namespace {

class RecordingSchemeRegistrar : public CefSchemeRegistrar {
 public:
  bool AddCustomScheme(const CefString& scheme_name,
                       bool is_standard,
                       bool is_local,
                       bool is_display_isolated,
                       bool is_secure,
                       bool is_cors_enabled,
                       bool is_csp_bypassing) override {
    FrameworkState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.custom_schemes.push_back({scheme_name.ToString(), is_standard, is_local, is_display_isolated,
                                    is_secure, is_cors_enabled, is_csp_bypassing});
    return true;
  }
};

CefRefPtr<CefCommandLine> CommandLineFromArgs(const CefMainArgs& args) {
  CefRefPtr<CefCommandLine> command_line = CefCommandLine::CreateCommandLine();
  command_line->InitFromArgv(args.argc, args.argv);
  return command_line;
}

// The cache lives on disk in `cache_path`, which is made, parents included,
// when it is missing: the application keeps its own files beside the cache
// and relies on the folder being there once the framework is up.
void CreateCacheFolder(const CefString& cache_path) {
  if (cache_path.empty())
    return;
  std::error_code ignored;
  std::filesystem::create_directories(cache_path.ToString(), ignored);
}

}  // namespace

bool PostToNetworkThread(std::function<void()> task) {
  FrameworkState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  return state.network_thread && state.network_thread->loop().PostTask(std::move(task));
}

void RegisterCustomSchemes(CefRefPtr<CefApp> application) {
  if (!application)
    return;
  RecordingSchemeRegistrar registrar;
  application->OnRegisterCustomSchemes(&registrar);
}

}  // namespace cef_internal

using cef_internal::FrameworkState;
using cef_internal::State;

bool CefInitialize(const CefMainArgs& args, const CefSettings& settings, CefRefPtr<CefApp> application, void*) {
  FrameworkState& state = State();
  CefRefPtr<CefCommandLine> command_line = settings.command_line_args_disabled
                                               ? CefCommandLine::CreateCommandLine()
                                               : cef_internal::CommandLineFromArgs(args);
  {
    std::lock_guard<std::mutex> lock(state.mutex);
    if (state.initialized)
      return false;
    if (state.fail_next_initialize) {
      state.fail_next_initialize = false;
      return false;
    }
    state.global_command_line = command_line;
  }

  cef_internal::RegisterCustomSchemes(application);
  if (application)
    application->OnBeforeCommandLineProcessing(CefString(), command_line);
  cef_logging::SetMinLogSeverity(settings.log_severity);
  cef_internal::CreateCacheFolder(settings.cache_path);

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
  // Browsers still open end without asking their clients.
  cef_engine::DestroyAllBrowsers();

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
