#include <gtest/gtest.h>

#include <thread>

#include "shell/printer_state_hook.h"
#include "tests/shell/window/window_road_fixture.h"
#include "tests/support/wait_until.h"

namespace window_road_test {
namespace {

using test_support::RunMainLoopUntil;

class PrinterStateHookTest : public WindowRoadTest {
 protected:
  // A device event as the manager's call on its scanning thread leaves it.
  static void ReportFromAnotherThread(client::RootWindowMac* holder, int event, int vendor_id, int product_id) {
    std::thread([=] {
      client::print_state_Delegate<client::RootWindowMac, &client::RootWindowMac::PrintStateDelegate>(
          holder, event, vendor_id, product_id);
    }).join();
  }
};

// The manager's calls are tested with emulated devices
// (printer_state_hook_usb_test.cc); this is what the hook's holders do.
TEST_F(PrinterStateHookTest, TheHookGoesBackWhenTheNewerWindowCloses) {
  scoped_refptr<client::RootWindow> main_window = OpenPage();
  scoped_refptr<client::RootWindow> newer = OpenPage();
  EXPECT_EQ(client::PrinterStateHookHolder(), Mac(newer));

  newer->Close(false);
  ASSERT_TRUE(RunMainLoopUntil([&] { return Mac(newer)->window() == nullptr; }));
  EXPECT_EQ(client::PrinterStateHookHolder(), Mac(main_window));
  // An event the manager had handed to the newer window just before it
  // went reaches the main window's page instead.
  ReportFromAnotherThread(Mac(newer), 0, 7, 8);
  EXPECT_EQ(WaitForPageCalls(main_window, 1), std::vector<std::string>{R"(check_print("0"," 7 "," 8 "))"});

  main_window->Close(false);
  ASSERT_TRUE(WaitForEnd(main_window));
  ASSERT_TRUE(WaitForEnd(newer));
  EXPECT_EQ(client::PrinterStateHookHolder(), nullptr);
}

}  // namespace
}  // namespace window_road_test
