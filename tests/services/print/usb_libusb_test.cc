// The libusb code against USB devices emulated by umockdev.
#include <libusb-1.0/libusb.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <vector>

#include "services/print/print_handler.h"
#include "services/usb/libusb_printer_port.h"
#include "services/usb/print_manger.h"
#include "services/usb/printer_dispatch.h"
#include "tests/services/main_thread_test.h"
#include "tests/services/print/emulated_usb_bus.h"
#include "tests/support/recording_browser.h"
#include "tests/support/wait_until.h"

namespace {

using client::Print::PrintManger;
using test_support::EmulatedDevice;
using test_support::EmulatedDeviceSpec;
using test_support::EmulatedUsbBus;

// Runs printer listing, plug and unplug reports and print jobs through libusb against devices
// placed on an emulated bus, with no hardware attached. A test adds devices to its fixture's bus,
// drives PrintManger, the print handler or a dispatcher over a libusb port, and compares the
// outcome with literal reports or with what the emulated device recorded. Both fixtures skip their
// tests when emulation is unavailable. Listing through PrintManger is checked directly, while
// jobs, queries and hook events finish on other threads, so those tests wait for a script, an
// answer or an event before they compare.
const uint8_t kBulk = LIBUSB_TRANSFER_TYPE_BULK;
const uint8_t kInterrupt = LIBUSB_TRANSFER_TYPE_INTERRUPT;

// Endpoints, held control requests and stalls keep the spec's defaults; a test that needs others
// changes the returned value before it adds the device to a bus.
EmulatedDeviceSpec Device(uint16_t vendor, uint16_t product, uint8_t device_class, const char* name) {
  EmulatedDeviceSpec wanted;
  wanted.vendor = vendor;
  wanted.product = product;
  wanted.device_class = device_class;
  wanted.product_name = name;
  return wanted;
}

class UsbEmulationTest : public testing::Test {
 protected:
  // A skip here keeps gtest from running the test body, so the tests need no check of their own.
  void SetUp() override {
    std::string why;
    if (!test_support::UsbEmulationAvailable(&why))
      GTEST_SKIP() << why;
  }

  // Queues one job through libusb and waits for its reports.
  std::vector<std::string> PrintThroughLibusb(const char* vid, const char* pid, const std::string& bytes,
                                              size_t reports) {
    CefRefPtr<test_support::RecordingBrowser> browser = new test_support::RecordingBrowser();
    {
      // The inner scope destroys the dispatcher before the scripts are read for the result, so a
      // report made up to its end is still included.
      client::LocalPrintDispatch::PrinterDispatch dispatch(std::make_shared<client::Print::LibusbPrinterPort>(500));
      // The length goes along with the pointer, so a job may hold zero bytes.
      dispatch.PushScopeToLocal(vid, pid, reinterpret_cast<const unsigned char*>(bytes.data()),
                                static_cast<int>(bytes.size()), nullptr, browser, -1, "t1", "s1");
      // An ASSERT cannot be used in a function that returns a value. After a timeout the scripts
      // that did come are returned, and the caller's comparison shows them.
      EXPECT_TRUE(browser->frame()->WaitForScripts(reports));
    }
    return browser->frame()->Scripts();
  }

  // As a fixture member the bus outlives the managers and dispatchers that are local to a test
  // body.
  EmulatedUsbBus m_bus;
};

// In USB, class 7 is a printer and class 0 leaves the class to each interface, so both are listed;
// class 9, a hub, is not.
TEST_F(UsbEmulationTest, ListsPrinterClassAndPerInterfaceClassDevicesOnly) {
  m_bus.Add(Device(0x0416, 0x5011, 7, "POS-80"));
  m_bus.Add(Device(0x1234, 0x0001, 0, "Label"));
  m_bus.Add(Device(0x1d6b, 0x0002, 9, "Hub"));
  PrintManger manager;
  // The call gets a bare pointer without a length, so the table has to be big enough beforehand;
  // the returned count tells how many entries to read.
  std::vector<Json::Value> table(256);
  ASSERT_EQ(manager.getEumePrints(table.data()), 2);
  std::vector<std::string> listed = {table[0].toStyledString(), table[1].toStyledString()};
  // Sorting makes the check independent of the bus order. The name is the first key in the styled
  // text, so "Label" sorts before "POS-80", as in the expected list.
  std::sort(listed.begin(), listed.end());
  Json::Value label;
  label["vid"] = 0x1234;
  label["pid"] = 1;
  label["name"] = "Label";
  Json::Value pos;
  pos["vid"] = 0x0416;
  pos["pid"] = 0x5011;
  pos["name"] = "POS-80";
  EXPECT_EQ(listed, (std::vector<std::string>{label.toStyledString(), pos.toStyledString()}));
}

TEST_F(UsbEmulationTest, ListsAtMostTwentyDevices) {
  // Products 0 to 21 make 22 distinct printers, two more than the limit.
  for (uint16_t i = 0; i < 22; ++i)
    m_bus.Add(Device(0x0416, i, 7, ""));
  PrintManger manager;
  std::vector<Json::Value> table(256);
  EXPECT_EQ(manager.getEumePrints(table.data()), 20);
}

// The print handler's printer list, read on the framework's file thread and
// answered from there.
class PrinterListQueryTest : public test_support::MainThreadTest {
 protected:
  void SetUp() override {
    // The base is set up before a possible skip, because gtest calls TearDown even for a skipped
    // test.
    MainThreadTest::SetUp();
    std::string why;
    if (!test_support::UsbEmulationAvailable(&why))
      GTEST_SKIP() << why;
  }

  // Asks for the list; whether it was answered before the handler returned.
  bool Ask(client::Print::Handler& handler) {
    const bool claimed =
        handler.OnQuery(m_browser, m_browser->GetMainFrame(), 1, "{\"Printer\":{\"printlist\":1}}", false, m_callback);
    EXPECT_TRUE(claimed);
    // This is read straight after the handler returns. The answer may come on either side of that
    // moment, so the result means something only while the test holds the device back.
    return !m_callback->Answers().empty();
  }
  // The answer, once it has come.
  std::string Answer() {
    EXPECT_TRUE(test_support::WaitUntil([&] { return !m_callback->Answers().empty(); }));
    const auto answers = m_callback->Answers();
    EXPECT_EQ(answers.size(), 1u);
    // A new callback for the next question; with the old one, the next wait would end at once on
    // the previous answer.
    m_callback = new test_support::RecordingCallback();
    return answers.empty() ? std::string() : answers[0].text;
  }

  EmulatedUsbBus m_bus;
  CefRefPtr<test_support::RecordingBrowser> m_browser = new test_support::RecordingBrowser();
  CefRefPtr<test_support::RecordingCallback> m_callback = new test_support::RecordingCallback();
};

TEST_F(PrinterListQueryTest, AnswersTheListOrNull) {
  m_bus.Add(Device(0x1d6b, 0x0002, 9, "Hub"));
  PrintManger manager;
  client::Print::Handler handler(&manager, nullptr, nullptr);
  Ask(handler);
  // With only a hub attached the list is null, not an empty array.
  EXPECT_EQ(Answer(), "[{\"printlist\":null}]");
  // The same manager and handler see the device added after the first answer, so the list is read
  // again for each query. The answer gives ids in decimal: 0x0416 is 1046 and 0x5011 is 20497.
  m_bus.Add(Device(0x0416, 0x5011, 7, "POS-80"));
  Ask(handler);
  EXPECT_EQ(Answer(), "[{\"printlist\":[{\"name\":\"POS-80\",\"pid\":20497,\"vid\":1046}]}]");
}

// A device that is slow to give its name holds up neither the UI thread nor,
// past a short wait, the answer.
TEST_F(PrinterListQueryTest, NamesAreReadOffTheUIThreadAndASilentDeviceIsGivenUp) {
  // The first device answers well within its 20 seconds and is listed by name. The second never
  // answers, so after 50 ms it is listed with an empty name instead of being left out.
  const struct {
    bool answers_later;
    std::chrono::milliseconds name_wait;
    const char* name;
  } cases[] = {{true, std::chrono::seconds(20), "POS-80"}, {false, std::chrono::milliseconds(50), ""}};
  uint16_t product = 1;
  for (const auto& c : cases) {
    EmulatedDeviceSpec wanted = Device(0x0416, product, 7, "POS-80");
    // The device now leaves control requests, such as the one that reads its name, waiting until
    // the test calls AnswerControl.
    wanted.hold_control = true;
    EmulatedDevice* printer = m_bus.Add(wanted);
    PrintManger manager(c.name_wait);
    client::Print::Handler handler(&manager, nullptr, nullptr);
    if (c.answers_later) {
      // The name cannot have been read yet, so false here shows that the handler returned without
      // waiting for it.
      EXPECT_FALSE(Ask(handler));
      // One held request proves that the reading has reached the device, which makes the check for
      // no answer below meaningful.
      ASSERT_TRUE(test_support::WaitUntil([&] { return printer->HeldControls() == 1; }));
      EXPECT_TRUE(m_callback->Answers().empty());
      printer->AnswerControl();
    } else {
      Ask(handler);
    }
    EXPECT_EQ(Answer(), "[{\"printlist\":[{\"name\":\"" + std::string(c.name) + "\",\"pid\":" +
                            std::to_string(product) + ",\"vid\":1046}]}]");
    // Taken off the bus so that the next case's list holds one device again.
    m_bus.Remove(printer);
    ++product;
  }
}

// What the hook hears, for the test to wait on.
struct HookRecord {
  // Guards events and listed, which the callbacks write while the test waits. Each event is
  // {event, vendor, product}, and listed stays -1 until the first list arrives.
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::vector<int>> events;
  int listed = -1;

  // The hook takes plain functions, so the record travels as user_data and must outlive its
  // registration.
  static void State(void* user_data, int event, int vendor, int product) {
    auto* record = static_cast<HookRecord*>(user_data);
    std::lock_guard<std::mutex> lock(record->mutex);
    record->events.push_back({event, vendor, product});
    record->changed.notify_all();
  }
  static void List(void* user_data, client::DevInfo*, int count) {
    auto* record = static_cast<HookRecord*>(user_data);
    std::lock_guard<std::mutex> lock(record->mutex);
    record->listed = count;
    record->changed.notify_all();
  }
  // The condition runs with the mutex held, so it can read the fields directly and must not lock
  // again. False means five seconds passed without it coming true.
  bool WaitFor(const std::function<bool()>& done) {
    std::unique_lock<std::mutex> lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(5), done);
  }
};

TEST_F(UsbEmulationTest, ReportsEveryDeviceThatArrivesOrLeavesWhileScanning) {
  m_bus.Add(Device(0x0416, 0x5011, 7, "POS-80"));
  HookRecord record;
  // The optional lets the test destroy the manager midway, while the record is still alive.
  std::optional<PrintManger> manager;
  manager.emplace();
  manager->SetPrintHook(&record, HookRecord::State, HookRecord::List);
  testing::internal::CaptureStdout();
  manager->StartScanning();
  // Waiting for the first list ensures that the printer already present is counted there, and that
  // the mouse arrives after scanning has begun.
  ASSERT_TRUE(record.WaitFor([&] { return record.listed == 1; }));

  EmulatedDevice* mouse = m_bus.Add(Device(0x046d, 0xc077, 0, "Mouse"));
  ASSERT_TRUE(record.WaitFor([&] { return record.events.size() == 1; }));
  m_bus.Remove(mouse);
  ASSERT_TRUE(record.WaitFor([&] { return record.events.size() == 2; }));
  manager->ClearPrintHook(&record);
  manager.reset();  // Joins the scan thread, so every line is out.
  const std::string lines = testing::internal::GetCapturedStdout();

  // The scan thread has ended, so no lock is needed. Event 0 is an arrival and 1 a departure; the
  // printed lines give the same ids in decimal, 0x046d as 1133 and 0xc077 as 49271.
  EXPECT_EQ(record.events, (std::vector<std::vector<int>>{{0, 0x046d, 0xc077}, {1, 0x046d, 0xc077}}));
  EXPECT_NE(lines.find("DeviceAttach===vid:1133  pid:49271 \n"), std::string::npos) << lines;
  EXPECT_NE(lines.find("DeviceDettach===vid:1133  pid:49271 \n"), std::string::npos) << lines;
}

TEST_F(UsbEmulationTest, JobGoesOutWithTheTransferTypeItsEndpointDeclares) {
  struct Case {
    test_support::EmulatedEndpoint endpoint;
    uint8_t urb_type;
  } cases[] = {{{0x01, kBulk}, 3 /* USBDEVFS_URB_TYPE_BULK */}, {{0x02, kInterrupt}, 1 /* _INTERRUPT */}};
  uint16_t product = 1;
  for (const Case& c : cases) {
    EmulatedDeviceSpec wanted = Device(0x0416, product, 7, "POS-80");
    // Address 0x81 has the IN bit set, so the job must go to the other endpoint, whose type
    // differs between the cases.
    wanted.endpoints = {c.endpoint, {0x81, kBulk}};
    EmulatedDevice* printer = m_bus.Add(wanted);
    // The explicit length keeps the zero byte and the 0xff after it; without it the string would
    // end after nine bytes.
    const std::string job("\x1b@receipt\x00\xff", 11);
    // Earlier printers stay on the bus, so each case needs a product id of its own to reach its
    // printer.
    const auto scripts = PrintThroughLibusb("1046", std::to_string(product++).c_str(), job, 1);
    EXPECT_EQ(scripts, (std::vector<std::string>{"print_message(\"t1\",\"print success\",\"s1\",1);"}));
    ASSERT_EQ(printer->Transfers().size(), 1u);
    EXPECT_EQ(printer->Transfers()[0].endpoint, c.endpoint.address);
    EXPECT_EQ(printer->Transfers()[0].urb_type, c.urb_type);
    EXPECT_EQ(printer->Transfers()[0].bytes, job);
    EXPECT_EQ(printer->ClaimedInterfaces(), std::vector<unsigned int>{0});
    EXPECT_EQ(printer->DriverDetaches(), 1);
  }
}

TEST_F(UsbEmulationTest, AbsentPrinterReports8001) {
  m_bus.Add(Device(0x0416, 0x5011, 7, "POS-80"));
  // Product 20498 is one above the attached 20497, so a matching vendor alone is not enough.
  EXPECT_EQ(PrintThroughLibusb("1046", "20498", "x", 2),
            (std::vector<std::string>{"check_netprint(8001,\"open com fail\");",
                                      "print_message(\"t1\",\"cannot connect printer\",\"s1\",0);"}));
}

TEST_F(UsbEmulationTest, EveryTransferFailingReports8002) {
  EmulatedDeviceSpec wanted = Device(0x0416, 0x5011, 7, "POS-80");
  wanted.endpoints = {{0x01, kBulk}, {0x03, kInterrupt}};
  wanted.stall_transfers = true;
  EmulatedDevice* printer = m_bus.Add(wanted);
  EXPECT_EQ(PrintThroughLibusb("1046", "20497", "x", 2),
            (std::vector<std::string>{"check_netprint(8002,\"write to print error\");",
                                      "print_message(\"t1\",\"cannot connect printer\",\"s1\",0);"}));
  // Two stalled transfers for one job show that both OUT endpoints were tried before the failure
  // was reported.
  EXPECT_EQ(printer->Transfers().size(), 2u);
}

}  // namespace
