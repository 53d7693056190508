/*
 * Brings the framework up in the constructor and takes it down in the destructor, so a test body
 * runs between the two. A failed start is only recorded: callers ask initialized() first, and the
 * destructor then skips the whole teardown.
 */
#include "tests/shell/support/application_context.h"

#include <gtest/gtest.h>

#include "include/cef_scheme.h"
#include "platform/desktop/application.h"
#include "shell/root_window_mac.h"
#include "tests/support/command_line.h"
#include "tests/support/engine_scope.h"
#include "tests/support/wait_until.h"

namespace shell_test {

ApplicationContext::ApplicationContext(const std::vector<std::string>& switches) {
  // These pointers borrow the strings of `switches`, so they hold only while the constructor runs.
  // The command line is made from the entries after the program name.
  std::vector<const char*> argv = {"tillora_tests"};
  for (const std::string& value : switches)
    argv.push_back(value.c_str());
  context_ = std::make_unique<client::MainContextImpl>(
      test_support::MakeCommandLine(std::vector<const char*>(argv.begin() + 1, argv.end())), false);
  CefSettings settings;
  context_->PopulateSettings(&settings);
  settings.browser_subprocess_path = test_support::kHelperModule;
  initialized_ = context_->Initialize(CefMainArgs(static_cast<int>(argv.size()), const_cast<char**>(argv.data())),
                                      settings, nullptr, nullptr);
  platform::desktop::Application::sharedApplication();
}

ApplicationContext::~ApplicationContext() {
  if (initialized_) {
    // Windows go first and the loop runs until their count is zero, so Shutdown() finds none
    // alive.
    manager()->CloseAllWindows(true);
    EXPECT_TRUE(test_support::RunMainLoopUntil([] { return client::RootWindowMac::InstanceCountForTesting() == 0; }))
        << "a root window outlived the test";
    CefClearSchemeHandlerFactories();
    context_->Shutdown();
  }
}

}  // namespace shell_test
