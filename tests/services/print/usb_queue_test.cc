// The USB queues over a scripted port: order, reports, keys, parallelism.
#include <gtest/gtest.h>

#include <algorithm>

#include "services/usb/printer_dispatch.h"
#include "tests/services/print/scripted_usb_port.h"
#include "tests/support/recording_browser.h"

namespace {

using client::Print::UsbPrintResult;
using test_support::RecordingBrowser;
using test_support::ScriptedUsbPort;

// Checks how print jobs are queued and reported, with a scripted port in place of USB. A test
// scripts results or holds a device, pushes jobs through the dispatcher, and then compares the
// calls the port recorded with the scripts each browser received. Jobs run on worker threads, so a
// test waits for a number of calls or scripts first. The port is declared before the dispatcher
// because the dispatcher is built from it.
class UsbQueueTest : public testing::Test {
 protected:
  void Push(const char* vid, const char* pid, const std::string& bytes, CefRefPtr<RecordingBrowser> browser,
            const char* tokenid = "t") {
    m_dispatch.PushScopeToLocal(vid, pid, reinterpret_cast<const unsigned char*>(bytes.data()),
                                static_cast<int>(bytes.size()), nullptr, browser, -1, tokenid, "s");
  }

  std::shared_ptr<ScriptedUsbPort> m_port = std::make_shared<ScriptedUsbPort>();
  CefRefPtr<RecordingBrowser> m_browser = new RecordingBrowser(1);
  client::LocalPrintDispatch::PrinterDispatch m_dispatch{m_port};
};

TEST_F(UsbQueueTest, EveryJobIsReportedInOrderAndFailuresDoNotStopTheQueue) {
  // The script covers the first three jobs, and "d", past its end, succeeds. Six reports follow:
  // two for "a", one for "b", two for "c" and one for "d", since an unclaimed device gives no
  // check_netprint code.
  m_port->Script({UsbPrintResult::kNoDevice, UsbPrintResult::kNotClaimed, UsbPrintResult::kNotWritten});
  // The job's text also serves as its token, so each report names its job.
  for (const char* job : {"a", "b", "c", "d"})
    Push("1046", "20497", job, m_browser, job);
  ASSERT_TRUE(m_browser->frame()->WaitForScripts(6));
  EXPECT_EQ(m_browser->frame()->Scripts(),
            (std::vector<std::string>{
                "check_netprint(8001,\"open com fail\");",
                "print_message(\"a\",\"cannot connect printer\",\"s\",0);",
                "print_message(\"b\",\"cannot connect printer\",\"s\",0);",
                "check_netprint(8002,\"write to print error\");",
                "print_message(\"c\",\"cannot connect printer\",\"s\",0);",
                "print_message(\"d\",\"print success\",\"s\",1);",
            }));
  EXPECT_EQ(m_port->Calls(), (std::vector<ScriptedUsbPort::Call>{
                                 {1046, 20497, "a"}, {1046, 20497, "b"}, {1046, 20497, "c"}, {1046, 20497, "d"}}));
}

// Reading stops at the first character that is no digit: "0x04b8" gives 0 and " \t+12abc" gives
// 12. Empty text gives 0, 70000 wraps to 70000 - 65536 = 4464, and -1 becomes 65535.
TEST_F(UsbQueueTest, IdsReadAsDecimalCutTo16BitsAndEachJobAddressesItsOwnDevice) {
  // "1" with "234" and "12" with "34" both join to "1234", so these two jobs share a key and yet
  // must reach different devices.
  Push("1", "234", "shared key, first", m_browser);
  Push("12", "34", "shared key, second", m_browser);
  Push("0x04b8", "1", "hex", m_browser);
  Push("70000", "-1", "wide", m_browser);
  Push(" \t+12abc", "", "padded", m_browser);
  Push("", "", "", m_browser);
  ASSERT_TRUE(m_port->WaitForCalls(6));
  std::vector<ScriptedUsbPort::Call> calls = m_port->Calls();
  // The two jobs sharing the key "1234" keep their order.
  const auto first = std::find(calls.begin(), calls.end(), ScriptedUsbPort::Call{1, 234, "shared key, first"});
  const auto second = std::find(calls.begin(), calls.end(), ScriptedUsbPort::Call{12, 34, "shared key, second"});
  EXPECT_LT(first, second);
  // Jobs with different keys may run in any order, so the calls are sorted for the full
  // comparison, after the order of the shared pair has been checked.
  std::sort(calls.begin(), calls.end());
  EXPECT_EQ(calls, (std::vector<ScriptedUsbPort::Call>{{0, 0, ""},
                                                       {0, 1, "hex"},
                                                       {1, 234, "shared key, first"},
                                                       {12, 0, "padded"},
                                                       {12, 34, "shared key, second"},
                                                       {4464, 65535, "wide"}}));
}

TEST_F(UsbQueueTest, ReportGoesToTheBrowserThatQueuedTheJob) {
  CefRefPtr<RecordingBrowser> other = new RecordingBrowser(2);
  // The hold keeps the first job unfinished while a second browser queues another for the same
  // printer, so a report sent to the latest browser would go astray.
  m_port->Hold(1046, 20497);
  Push("1046", "20497", "first", m_browser, "first");
  ASSERT_TRUE(m_port->WaitForCalls(1));
  Push("1046", "20497", "second", other, "second");
  m_port->Release();
  ASSERT_TRUE(other->frame()->WaitForScripts(1));
  ASSERT_TRUE(m_browser->frame()->WaitForScripts(1));
  EXPECT_EQ(m_browser->frame()->Scripts(),
            std::vector<std::string>{"print_message(\"first\",\"print success\",\"s\",1);"});
  EXPECT_EQ(other->frame()->Scripts(), std::vector<std::string>{"print_message(\"second\",\"print success\",\"s\",1);"});
}

TEST_F(UsbQueueTest, PrintersWorkInParallel) {
  // The first printer's job is held until the second printer has printed;
  // one worker for both would wait out the hold first.
  m_port->Hold(1, 1);
  Push("1", "1", "held", m_browser, "held");
  // The held job has reached the port before the second one is pushed, so the second can finish
  // only if it does not wait behind the first.
  ASSERT_TRUE(m_port->WaitForCalls(1));
  Push("2", "2", "free", m_browser, "free");
  ASSERT_TRUE(m_browser->frame()->WaitForScripts(1, std::chrono::seconds(3)));
  EXPECT_EQ(m_browser->frame()->Scripts()[0], "print_message(\"free\",\"print success\",\"s\",1);");
  m_port->Release();
  EXPECT_TRUE(m_browser->frame()->WaitForScripts(2));
}

}  // namespace
