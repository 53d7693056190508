/*
 * Supplies the browser process's delegate, which acts once, when the context is ready. It sets
 * crash keys if crash reporting is on and loads a certificate revocation file if the command line
 * names one.
 */
#include "shell/client_browser.h"

#include "include/cef_crash_util.h"
#include "include/cef_file_util.h"
#include "shell/client_switches.h"

namespace client {
namespace browser {
namespace {

class ClientBrowserDelegate : public ClientAppBrowser::Delegate {
 public:
  ClientBrowserDelegate() = default;

  void OnContextInitialized(scoped_refptr<ClientAppBrowser>) override {
    if (CefCrashReportingEnabled()) {
      CefSetCrashKeyValue("testkey1", "value1_browser");
      CefSetCrashKeyValue("testkey2", "value2_browser");
      CefSetCrashKeyValue("testkey3", "value3_browser");
    }
    // A missing switch and one without a value both give an empty string, and then nothing is
    // loaded.
    const CefString crl_sets_path = CefCommandLine::GetGlobalCommandLine()->GetSwitchValue(switches::kCRLSetsPath);
    if (!crl_sets_path.empty())
      CefLoadCRLSetsFile(crl_sets_path);
  }

 private:
  IMPLEMENT_REFCOUNTING(ClientBrowserDelegate);
};

}  // namespace

// The set's smart pointer takes the first reference, so the delegate lives as long as the set
// holds it.
void CreateDelegates(ClientAppBrowser::DelegateSet& delegates) { delegates.insert(new ClientBrowserDelegate()); }

}  // namespace browser
}  // namespace client
