// The helper's road through CefExecuteProcess, outside a web process.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "include/cef_app.h"

namespace {

// Calls CefExecuteProcess in the test's own process with a made-up command line, so the tests read
// its answer directly: -1 without a type switch, 0 for the GPU and utility types, 1 for a renderer
// started here.
int Execute(std::vector<std::string> arguments) {
  std::vector<char*> argv;
  for (std::string& argument : arguments)
    argv.push_back(argument.data());
  // argv ends in a null pointer that the count leaves out.
  argv.push_back(nullptr);
  return CefExecuteProcess(CefMainArgs(static_cast<int>(arguments.size()), argv.data()), nullptr, nullptr);
}

TEST(ExecuteProcessTest, TheBrowserProcessIsLeftToCefInitialize) { EXPECT_EQ(Execute({"tillora", "--url=x"}), -1); }

TEST(ExecuteProcessTest, OtherSubProcessesEndAtOnce) {
  EXPECT_EQ(Execute({"tillora Helper", "--type=gpu-process"}), 0);
  EXPECT_EQ(Execute({"tillora Helper", "--type=utility"}), 0);
}

TEST(ExecuteProcessTest, ARendererNeedsTheWebProcessThatWebKitStarted) {
  EXPECT_EQ(Execute({"tillora Helper", "--type=renderer"}), 1);
}

}  // namespace
