// What tests read from and inject into the framework.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "include/cef_frame.h"

namespace cef_testing {

struct CustomScheme {
  std::string name;
  bool is_standard, is_local, is_display_isolated, is_secure, is_cors_enabled, is_csp_bypassing;
};

// The next CefInitialize fails before calling any application callback.
void FailNextInitialize();
void SetCrashReportingEnabled(bool enabled);

std::vector<CustomScheme> RegisteredCustomSchemes();
std::vector<std::string> CookieSupportedSchemes();
std::vector<std::pair<std::string, std::string>> CrashKeys();
std::vector<std::string> LoadedCRLSetsFiles();
std::vector<std::string> RegisteredWidevineCdms();
// The identifiers of the browsers whose host was asked to Print, in order.
std::vector<int> PrintRequests();

// Renderers run in this process on a thread of their own, over the same
// socket protocol, instead of in the helper executable; null restores the
// helper. `runner` gets the renderer's end of the socket and returns when
// the renderer is done.
void SetInProcessRenderer(std::function<void(int fd)> runner);

// Moves the focus of the frame's document to the element with that id, as a
// click would (an empty id: no node has the focus).
void FocusElement(CefRefPtr<CefFrame> frame, const std::string& element_id);

// Browsers created and not yet closed.
size_t LiveBrowserCount();

// Forgets every recording above.
void ResetRecords();

}  // namespace cef_testing
