#include "shell/scheme_test.h"

namespace client {
namespace scheme_test {

void RegisterCustomSchemes(CefRawPtr<CefSchemeRegistrar> registrar, std::vector<CefString>&) {
  registrar->AddCustomScheme("client", /*is_standard=*/true, /*is_local=*/false, /*is_display_isolated=*/false,
                             /*is_secure=*/false, /*is_cors_enabled=*/true, /*is_csp_bypassing=*/false);
}

}  // namespace scheme_test
}  // namespace client
