// The printer-state hook as the USB printer manager holds and calls it:
// devices that umockdev plugs in and out reach the page of the root window
// that holds the hook as check_print.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "services/usb/print_manger.h"
#include "shell/printer_state_hook.h"
#include "tests/services/print/emulated_usb_bus.h"
#include "tests/shell/window/window_road_fixture.h"
#include "tests/support/wait_until.h"

namespace window_road_test {
namespace {

using client::Print::PrintManger;
using test_support::RunMainLoopUntil;

// Holds the hook until a root window takes it, only to learn when the
// manager's scanning has begun: devices plugged in before would go unheard.
struct ScanStart {
  std::mutex mutex;
  std::condition_variable listed;
  bool started = false;

  static void State(void*, int, int, int) {}
  static void List(void* user_data, client::DevInfo*, int) {
    auto* start = static_cast<ScanStart*>(user_data);
    std::lock_guard<std::mutex> lock(start->mutex);
    start->started = true;
    start->listed.notify_all();
  }
};

class PrinterStateHookUsbTest : public WindowRoadTest {
 protected:
  void SetUp() override {
    std::string why;
    if (!test_support::UsbEmulationAvailable(&why))
      GTEST_SKIP() << why;
    WindowRoadTest::SetUp();
    PrintManger* manager = PrintManger::GetInstance();
    manager->SetPrintHook(&scan_start_, ScanStart::State, ScanStart::List);
    manager->StartScanning();
    std::unique_lock<std::mutex> lock(scan_start_.mutex);
    ASSERT_TRUE(scan_start_.listed.wait_for(lock, std::chrono::seconds(10), [this] { return scan_start_.started; }));
  }
  void TearDown() override {
    if (!context_)
      return;
    PrintManger::GetInstance()->ClearPrintHook(&scan_start_);
    WindowRoadTest::TearDown();
  }

  // Scripts reach a page only once its renderer runs.
  bool WaitForPage(const scoped_refptr<client::RootWindow>& root_window) {
    return WaitForBrowser(root_window) &&
           RunMainLoopUntil([&] { return Mac(root_window)->window() && Mac(root_window)->window()->title() == "Page"; });
  }
  static std::string Id(const scoped_refptr<client::RootWindow>& root_window) {
    return std::to_string(root_window->GetBrowser()->GetIdentifier());
  }
  static test_support::EmulatedDeviceSpec Device(uint16_t vendor, uint16_t product) {
    test_support::EmulatedDeviceSpec device;
    device.vendor = vendor;
    device.product = product;
    return device;
  }

  ScanStart scan_start_;
  test_support::EmulatedUsbBus bus_;
};

TEST_F(PrinterStateHookUsbTest, DevicesThatComeAndGoReachThePageAsCheckPrint) {
  scoped_refptr<client::RootWindow> root_window = Open(PageConfig());
  ASSERT_TRUE(WaitForPage(root_window));
  test_support::EmulatedDevice* device = bus_.Add(Device(1, 2));
  ASSERT_TRUE(RunMainLoopUntil([&] { return PageScripts().size() == 1; }));
  bus_.Remove(device);
  ASSERT_TRUE(RunMainLoopUntil([&] { return PageScripts().size() == 2; }));
  EXPECT_EQ(PageScripts(), (std::vector<std::string>{Id(root_window) + " check_print(\"0\",\" 1 \",\" 2 \");",
                                                     Id(root_window) + " check_print(\"1\",\" 1 \",\" 2 \");"}));
}

// The newer window took the hook; once it has gone (and with it the object
// the manager would otherwise still call) the main window hears the devices.
TEST_F(PrinterStateHookUsbTest, OnceTheNewerWindowHasGoneTheMainWindowHearsTheDevicesAgain) {
  scoped_refptr<client::RootWindow> main_window = Open(PageConfig());
  ASSERT_TRUE(WaitForPage(main_window));
  // Without a page the newer window starts no renderer of its own, which the
  // scripted renderer could not tell from the main window's.
  client::RootWindowConfig blank = PageConfig();
  blank.url.clear();
  scoped_refptr<client::RootWindow> newer = Open(blank);
  ASSERT_TRUE(WaitForBrowser(newer));
  newer->Close(false);
  ASSERT_TRUE(WaitForEnd(newer));
  newer = nullptr;

  bus_.Add(Device(5, 6));
  ASSERT_TRUE(RunMainLoopUntil([&] { return !PageScripts().empty(); }));
  EXPECT_EQ(PageScripts(), std::vector<std::string>{Id(main_window) + " check_print(\"0\",\" 5 \",\" 6 \");"});
}

}  // namespace
}  // namespace window_road_test
