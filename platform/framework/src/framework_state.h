// The framework's process-wide state, shared by its entry points and, later,
// by the engine. Guarded by `mutex`; callbacks into the application are made
// outside it.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "include/cef_app.h"
#include "include/test/cef_framework_testing.h"
#include "platform/framework/src/task_thread.h"

namespace cef_internal {

struct FrameworkState {
  std::mutex mutex;
  bool initialized = false;
  bool fail_next_initialize = false;
  // Bumped by every CefShutdown, so UI tasks posted before it are dropped.
  unsigned generation = 0;
  CefSettings settings;
  CefRefPtr<CefApp> application;
  CefRefPtr<CefCommandLine> global_command_line;
  std::unique_ptr<TaskThread> io_thread;
  std::unique_ptr<TaskThread> file_thread;
  // The engine's blocking network transfers run here, off the IO thread.
  std::unique_ptr<TaskThread> network_thread;

  bool crash_reporting_enabled = false;
  std::vector<cef_testing::CustomScheme> custom_schemes;
  std::vector<std::string> cookie_schemes;
  std::vector<std::pair<std::string, std::string>> crash_keys;
  std::vector<std::string> crl_sets_files;
  std::vector<std::string> widevine_cdms;
  std::vector<int> print_requests;
};

FrameworkState& State();

// Posts to the network thread; false when the framework is not running.
bool PostToNetworkThread(std::function<void()> task);

// Calls the application's OnRegisterCustomSchemes with a registrar that
// records each scheme.
void RegisterCustomSchemes(CefRefPtr<CefApp> application);

}  // namespace cef_internal
