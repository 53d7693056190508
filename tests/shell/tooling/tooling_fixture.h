// A real engine browser whose client passes its requests through a resource
// manager set up by the test runner and asks the test runner for response
// filters, as the shell's client handler does.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "shell/resource_util.h"
#include "shell/test_runner.h"
#include "tests/support/engine_scope.h"
#include "tests/support/managed_client.h"
#include "tests/support/temp_dir.h"

namespace tooling_test {

class ToolingTest : public testing::Test {
 protected:
  explicit ToolingTest(std::vector<const char*> switches = {}) : engine_(std::move(switches)) {
    client::test_runner::SetupResourceManager(manager_);
  }

  // Loads `url` in the browser (opened by the first load) and returns the
  // committed document.
  std::string Load(const std::string& url) {
    if (client_->browser())
      client_->browser()->GetMainFrame()->LoadURL(url);
    else
      client_->Open(url);
    return Loaded();
  }
  // Waits for the next main-frame load to end; its document.
  std::string Loaded() {
    EXPECT_TRUE(client_->WaitForLoads(++loads_));
    return test_support::MainFrameSource(client_->browser());
  }
  int LastOutcome() const { return client_->outcomes().empty() ? 0 : client_->outcomes().back(); }
  static std::string Resource(const std::string& name) {
    std::string dir;
    EXPECT_TRUE(client::GetResourceDir(dir));
    return test_support::ReadFile(dir + "/" + name);
  }

  test_support::EngineScope engine_;
  CefRefPtr<CefResourceManager> manager_ = new CefResourceManager();
  CefRefPtr<test_support::ManagedClient> client_ =
      new test_support::ManagedClient(manager_, client::test_runner::GetResourceResponseFilter);
  size_t loads_ = 0;
};

}  // namespace tooling_test
