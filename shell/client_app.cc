/*
 * Tells the processes apart by their command line and passes scheme registration on to
 * scheme_test, collecting the cookie schemes in a member.
 */
#include "shell/client_app.h"

#include "shell/scheme_test.h"

namespace client {
namespace {

const char kProcessType[] = "type";
const char kRendererProcess[] = "renderer";

}  // namespace

ClientApp::ProcessType ClientApp::GetProcessType(CefRefPtr<CefCommandLine> command_line) {
  // The framework starts its child processes with this switch, so the main process is the one
  // without it.
  if (!command_line->HasSwitch(kProcessType))
    return BrowserProcess;
  if (command_line->GetSwitchValue(kProcessType) == kRendererProcess)
    return RendererProcess;
  return OtherProcess;
}

void ClientApp::OnRegisterCustomSchemes(CefRawPtr<CefSchemeRegistrar> registrar) {
  // The list goes in by reference, so schemes added during registration stay available to
  // subclasses.
  RegisterCustomSchemes(registrar, cookieable_schemes_);
}

void ClientApp::RegisterCustomSchemes(CefRawPtr<CefSchemeRegistrar> registrar,
                                      std::vector<CefString>& cookiable_schemes) {
  scheme_test::RegisterCustomSchemes(registrar, cookiable_schemes);
}

}  // namespace client
