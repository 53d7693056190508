/*
 * Brings the framework up in the constructor and shuts it down in the destructor, so CEF calls of
 * a test belong within the object's lifetime.
 */
#include "tests/support/engine_scope.h"

#include "include/cef_scheme.h"

namespace test_support {

const char kHelperModule[] = TILLORA_HELPER_MODULE;

EngineScope::EngineScope(std::vector<const char*> switches, CefRefPtr<CefApp> application,
                         const std::string& helper) {
  // The first argument takes the program name's place, so the caller's switches start at index 1.
  switches.insert(switches.begin(), "tillora_tests");
  CefSettings settings;
  settings.browser_subprocess_path = helper;
  initialized_ = CefInitialize(CefMainArgs(static_cast<int>(switches.size()), const_cast<char**>(switches.data())),
                               settings, application, nullptr);
}

EngineScope::~EngineScope() {
  CefClearSchemeHandlerFactories();
  CefShutdown();
}

}  // namespace test_support
