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
  scoped_refptr<client::RootWindow> root_window = OpenPage();
  test_support::EmulatedDevice* device = bus_.Add(Device(1, 2));
  ASSERT_EQ(WaitForPageCalls(root_window, 1).size(), 1u);
  bus_.Remove(device);
  EXPECT_EQ(WaitForPageCalls(root_window, 2),
            (std::vector<std::string>{R"(check_print("0"," 1 "," 2 "))", R"(check_print("1"," 1 "," 2 "))"}));
}

// The newer window takes the hook: it alone hears the devices while it is
// there; once it has gone (and with it the object the manager would
// otherwise still call) the main window hears them again.
TEST_F(PrinterStateHookUsbTest, TheNewestWindowHearsTheDevicesAndOnceItHasGoneTheMainWindowAgain) {
  scoped_refptr<client::RootWindow> main_window = OpenPage();
  scoped_refptr<client::RootWindow> newer = OpenPage();
  bus_.Add(Device(3, 4));
  EXPECT_EQ(WaitForPageCalls(newer, 1), std::vector<std::string>{R"(check_print("0"," 3 "," 4 "))"});
  newer->Close(false);
  ASSERT_TRUE(WaitForEnd(newer));
  newer = nullptr;

  bus_.Add(Device(5, 6));
  EXPECT_EQ(WaitForPageCalls(main_window, 1), std::vector<std::string>{R"(check_print("0"," 5 "," 6 "))"});
}

}  // namespace
}  // namespace window_road_test
