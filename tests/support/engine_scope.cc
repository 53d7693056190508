#include "tests/support/engine_scope.h"

#include "include/cef_app.h"
#include "include/cef_scheme.h"

namespace test_support {

EngineScope::EngineScope(std::vector<const char*> switches) {
  switches.insert(switches.begin(), "tillora_tests");
  initialized_ = CefInitialize(CefMainArgs(static_cast<int>(switches.size()), const_cast<char**>(switches.data())),
                               CefSettings(), nullptr, nullptr);
}

EngineScope::~EngineScope() {
  CefClearSchemeHandlerFactories();
  CefShutdown();
}

}  // namespace test_support
