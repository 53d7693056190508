// The application base of both executables: the process-type choice and the
// custom scheme registration, the same in every process.
#pragma once

#include <vector>

#include "include/cef_app.h"

namespace client {

class ClientApp : public CefApp {
 public:
  enum ProcessType {
    BrowserProcess = 0,
    RendererProcess = 1,
    ZygoteProcess = 2,  // Not used on this platform.
    OtherProcess = 3,
  };

  static ProcessType GetProcessType(CefRefPtr<CefCommandLine> command_line);

 protected:
  ClientApp() = default;

  // Schemes to add to the cookie manager's supported schemes.
  std::vector<CefString> cookieable_schemes_;

 private:
  static void RegisterCustomSchemes(CefRawPtr<CefSchemeRegistrar> registrar,
                                    std::vector<CefString>& cookiable_schemes);

  void OnRegisterCustomSchemes(CefRawPtr<CefSchemeRegistrar> registrar) override;
};

}  // namespace client
