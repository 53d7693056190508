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
  // Scripts reach a page only once its renderer runs.
  bool WaitForPage(const scoped_refptr<client::RootWindow>& root_window) {
    return WaitForBrowser(root_window) &&
           RunMainLoopUntil([&] { return Mac(root_window)->window() && Mac(root_window)->window()->title() == "Page"; });
  }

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
  scoped_refptr<client::RootWindow> main_window = Open(PageConfig());
  ASSERT_TRUE(WaitForPage(main_window));
  client::RootWindowConfig blank = PageConfig();
  blank.url.clear();
  scoped_refptr<client::RootWindow> newer = Open(blank);
  ASSERT_TRUE(WaitForBrowser(newer));
  EXPECT_EQ(client::PrinterStateHookHolder(), Mac(newer));

  newer->Close(false);
  ASSERT_TRUE(RunMainLoopUntil([&] { return Mac(newer)->window() == nullptr; }));
  EXPECT_EQ(client::PrinterStateHookHolder(), Mac(main_window));
  // An event the manager had handed to the newer window just before it
  // went reaches the main window's page instead.
  ReportFromAnotherThread(Mac(newer), 0, 7, 8);
  const std::string id = std::to_string(main_window->GetBrowser()->GetIdentifier());
  ASSERT_TRUE(RunMainLoopUntil([&] { return !PageScripts().empty(); }));
  EXPECT_EQ(PageScripts(), std::vector<std::string>{id + " check_print(\"0\",\" 7 \",\" 8 \");"});

  main_window->Close(false);
  ASSERT_TRUE(WaitForEnd(main_window));
  ASSERT_TRUE(WaitForEnd(newer));
  EXPECT_EQ(client::PrinterStateHookHolder(), nullptr);
}

}  // namespace
}  // namespace window_road_test
