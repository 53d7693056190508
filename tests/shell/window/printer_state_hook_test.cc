#include <gtest/gtest.h>

#include <thread>

#include "platform/framework/ipc/message.h"
#include "shell/printer_state_hook.h"
#include "tests/shell/window/window_road_fixture.h"
#include "tests/support/wait_until.h"

namespace window_road_test {
namespace {

using test_support::RunMainLoopUntil;

class PrinterStateHookTest : public WindowRoadTest {
 protected:
  // What the page was asked to run, in order.
  std::vector<std::string> Scripts() {
    std::vector<std::string> scripts;
    for (const auto& message : renderer_.Received(ipc::kExecuteJavaScript)) {
      ipc::MessageReader reader(message);
      int32_t browser_id;
      int64_t frame_id;
      std::string code;
      if (reader.Int32(browser_id) && reader.Int64(frame_id) && reader.String(code))
        scripts.push_back(std::to_string(browser_id) + " " + code);
    }
    return scripts;
  }

  // Scripts reach a page only once its renderer runs.
  bool WaitForPage(const scoped_refptr<client::RootWindow>& root_window) {
    return WaitForBrowser(root_window) &&
           RunMainLoopUntil([&] { return Mac(root_window)->window() && Mac(root_window)->window()->title() == "Page"; });
  }

  // A device event as the scanning thread reports it.
  static void ReportFromAnotherThread(client::RootWindowMac* holder, int event, int vendor_id, int product_id) {
    std::thread([=] {
      client::print_state_Delegate<client::RootWindowMac, &client::RootWindowMac::PrintStateDelegate>(
          holder, event, vendor_id, product_id);
    }).join();
  }
};

TEST_F(PrinterStateHookTest, DevicesReachThePageAsCheckPrint) {
  scoped_refptr<client::RootWindow> root_window = Open(PageConfig());
  ASSERT_TRUE(WaitForPage(root_window));
  EXPECT_EQ(client::PrinterStateHookHolder(), Mac(root_window));
  const std::string id = std::to_string(root_window->GetBrowser()->GetIdentifier());
  ReportFromAnotherThread(client::PrinterStateHookHolder(), 0, 1, 2);
  ReportFromAnotherThread(client::PrinterStateHookHolder(), 1, 1208, 514);
  ASSERT_TRUE(RunMainLoopUntil([&] { return Scripts().size() == 2; }));
  EXPECT_EQ(Scripts(), (std::vector<std::string>{id + " check_print(\"0\",\" 1 \",\" 2 \");",
                                                 id + " check_print(\"1\",\" 1208 \",\" 514 \");"}));
}

TEST_F(PrinterStateHookTest, TheHookGoesBackWhenTheNewerWindowCloses) {
  scoped_refptr<client::RootWindow> main_window = Open(PageConfig());
  ASSERT_TRUE(WaitForPage(main_window));
  // Without a page the newer window starts no renderer of its own, which the
  // scripted renderer could not tell from the main window's.
  client::RootWindowConfig blank = PageConfig();
  blank.url.clear();
  scoped_refptr<client::RootWindow> newer = Open(blank);
  ASSERT_TRUE(WaitForBrowser(newer));
  EXPECT_EQ(client::PrinterStateHookHolder(), Mac(newer));

  newer->Close(false);
  ASSERT_TRUE(RunMainLoopUntil([&] { return Mac(newer)->window() == nullptr; }));
  EXPECT_EQ(client::PrinterStateHookHolder(), Mac(main_window));
  // An event the closed window was still asked to deliver reaches the main
  // window's page instead.
  ReportFromAnotherThread(Mac(newer), 0, 7, 8);
  const std::string id = std::to_string(main_window->GetBrowser()->GetIdentifier());
  ASSERT_TRUE(RunMainLoopUntil([&] { return !Scripts().empty(); }));
  EXPECT_EQ(Scripts(), std::vector<std::string>{id + " check_print(\"0\",\" 7 \",\" 8 \");"});

  main_window->Close(false);
  ASSERT_TRUE(WaitForEnd(main_window));
  ASSERT_TRUE(WaitForEnd(newer));
  EXPECT_EQ(client::PrinterStateHookHolder(), nullptr);
}

}  // namespace
}  // namespace window_road_test
