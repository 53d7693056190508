/*
 * Calls CefExecuteProcess with made-up command lines and checks its result: -1 tells the caller to
 * go on as the browser process, while 0 or more is the exit code of a sub-process.
 */
#include <gtest/gtest.h>

#include "include/cef_app.h"

namespace {

int Execute(std::vector<const char*> argv) {
  return CefExecuteProcess(CefMainArgs(static_cast<int>(argv.size()), const_cast<char**>(argv.data())), nullptr,
                           nullptr);
}

TEST(ExecuteProcessTest, TheBrowserProcessIsLeftToCefInitialize) { EXPECT_EQ(Execute({"tillora", "--url=x"}), -1); }

TEST(ExecuteProcessTest, OtherSubProcessesEndAtOnce) {
  EXPECT_EQ(Execute({"helper", "--type=gpu-process"}), 0);
  EXPECT_EQ(Execute({"helper", "--type=utility"}), 0);
}

// A missing, a non-numeric and a negative descriptor all end with code 1.
TEST(ExecuteProcessTest, ARendererNeedsItsSocket) {
  EXPECT_EQ(Execute({"helper", "--type=renderer"}), 1);
  EXPECT_EQ(Execute({"helper", "--type=renderer", "--renderer-fd=x"}), 1);
  EXPECT_EQ(Execute({"helper", "--type=renderer", "--renderer-fd=-3"}), 1);
}

}  // namespace
