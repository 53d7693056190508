/*
 * Holds the one process-wide FrameworkState and the helpers that reach into it for the network
 * thread and for scheme registration. PostToNetworkThread and the registrar take the state's mutex
 * themselves, so a caller must not already hold it.
 */
#include "platform/framework/src/framework_state.h"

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

}  // namespace

bool PostToNetworkThread(std::function<void()> task) {
  FrameworkState& state = State();
  // Held across both the check and the post, so CefShutdown cannot take the thread out of the
  // state in between.
  std::lock_guard<std::mutex> lock(state.mutex);
  return state.network_thread && state.network_thread->loop().PostTask(std::move(task));
}

void RegisterCustomSchemes(CefRefPtr<CefApp> application) {
  if (!application)
    return;
  // No lock is held around the callback, because AddCustomScheme locks the mutex for each scheme.
  RecordingSchemeRegistrar registrar;
  application->OnRegisterCustomSchemes(&registrar);
}

}  // namespace cef_internal
