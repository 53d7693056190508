// Framework services that this runtime only records: cookie schemes, crash
// keys, revocation lists, content decryption modules and print requests. Tests read them
// through cef_testing.
#include "include/cef_cookie.h"
#include "include/cef_crash_util.h"
#include "include/cef_file_util.h"
#include "include/cef_web_plugin.h"
#include "platform/framework/src/framework_state.h"

using cef_internal::FrameworkState;
using cef_internal::State;

namespace {

class GlobalCookieManager : public CefCookieManager {
 public:
  void SetSupportedSchemes(const std::vector<CefString>& schemes,
                           CefRefPtr<CefCompletionCallback> callback) override {
    {
      FrameworkState& state = State();
      std::lock_guard<std::mutex> lock(state.mutex);
      // Replaces the earlier list, so a second call does not add to the first.
      state.cookie_schemes.assign(schemes.begin(), schemes.end());
    }
    // Runs after the inner block has released the mutex, so the callback may itself call functions
    // that take it.
    if (callback)
      callback->OnComplete();
  }

  IMPLEMENT_REFCOUNTING(GlobalCookieManager);
};

// Takes a pointer to the member, so one template serves each recorded list. The result is a copy
// made while the lock is still held, which later changes to the state do not touch.
template <class T>
std::vector<T> Read(std::vector<T> FrameworkState::*member) {
  FrameworkState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  return state.*member;
}

}  // namespace

CefRefPtr<CefCookieManager> CefCookieManager::GetGlobalManager(CefRefPtr<CefCompletionCallback> callback) {
  // The static is set up once, even when threads race here. The extra reference keeps the count
  // above zero as callers' own references come and go.
  static CefCookieManager* manager = [] {
    auto* created = new GlobalCookieManager();
    created->AddRef();  // Lives as long as the process.
    return created;
  }();
  if (callback)
    callback->OnComplete();
  return manager;
}

bool CefCrashReportingEnabled() {
  FrameworkState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  return state.crash_reporting_enabled;
}

void CefSetCrashKeyValue(const CefString& key, const CefString& value) {
  FrameworkState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  // A key set twice leaves two entries in call order: setting "a" to "1" and then to "2" records
  // both pairs.
  state.crash_keys.emplace_back(key.ToString(), value.ToString());
}

void CefLoadCRLSetsFile(const CefString& path) {
  FrameworkState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.crl_sets_files.push_back(path.ToString());
}

void CefRegisterWidevineCdm(const CefString& path, CefRefPtr<CefRegisterCdmCallback>) {
  FrameworkState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.widevine_cdms.push_back(path.ToString());
}

namespace cef_testing {

// Works once: CefInitialize clears the flag as it fails, so the next attempt goes ahead. A call
// made while the framework is already initialized returns before it looks at the flag, which then
// stays set.
void FailNextInitialize() {
  FrameworkState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.fail_next_initialize = true;
}

void SetCrashReportingEnabled(bool enabled) {
  FrameworkState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.crash_reporting_enabled = enabled;
}

std::vector<CustomScheme> RegisteredCustomSchemes() { return Read(&FrameworkState::custom_schemes); }
std::vector<std::string> CookieSupportedSchemes() { return Read(&FrameworkState::cookie_schemes); }
std::vector<std::pair<std::string, std::string>> CrashKeys() { return Read(&FrameworkState::crash_keys); }
std::vector<std::string> LoadedCRLSetsFiles() { return Read(&FrameworkState::crl_sets_files); }
std::vector<std::string> RegisteredWidevineCdms() { return Read(&FrameworkState::widevine_cdms); }
std::vector<int> PrintRequests() { return Read(&FrameworkState::print_requests); }

// Clears the records and the two test switches only. The initialized flag, settings, threads and
// generation stay as they are, so a running framework keeps running.
void ResetRecords() {
  FrameworkState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.crash_reporting_enabled = false;
  state.fail_next_initialize = false;
  state.custom_schemes.clear();
  state.cookie_schemes.clear();
  state.crash_keys.clear();
  state.crl_sets_files.clear();
  state.widevine_cdms.clear();
  state.print_requests.clear();
}

}  // namespace cef_testing
