// What tests read from and inject into the framework.
#pragma once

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

// Browsers created and not yet closed.
size_t LiveBrowserCount();

// Forgets every recording above.
void ResetRecords();

}  // namespace cef_testing
