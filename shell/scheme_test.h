// The custom scheme "client" of the test pages.
#pragma once

#include <vector>

#include "include/cef_scheme.h"

namespace client {
namespace scheme_test {

// Registers "client" as a standard, CORS-enabled scheme. Every process makes
// the same call.
void RegisterCustomSchemes(CefRawPtr<CefSchemeRegistrar> registrar, std::vector<CefString>& cookiable_schemes);

}  // namespace scheme_test
}  // namespace client
