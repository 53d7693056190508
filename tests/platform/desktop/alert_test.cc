/*
 * Checks the alert's dialog on a real display. The test thread blocks in runModal, so the answer
 * has to come from elsewhere: from a helper thread that sends keys with xdotool, or from an
 * AlertRecorder that answers in the person's place. The fixture makes the shared application
 * first, and each alert's text is also expected on standard error.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/desktop/alert.h"
#include "platform/desktop/display.h"
#include "tests/platform/desktop/test_application.h"
#include "tests/support/display_tools.h"
#include "tests/support/wait_until.h"

namespace {

using platform::desktop::Alert;
using platform::desktop::kAlertFirstButtonReturn;

Alert PortBusyAlert() {
  Alert alert;
  alert.setMessageText("提示");
  alert.setInformativeText("端口被占用，请检查后重新打开");
  alert.addButtonWithTitle("确定");
  alert.addButtonWithTitle("取消");
  return alert;
}

class AlertTest : public testing::Test {
 protected:
  void SetUp() override {
    desktop_test::TestApplication();
    // A fatal failure in SetUp keeps the test body from running, so no test waits for a dialog
    // that cannot appear.
    ASSERT_TRUE(platform::desktop::HasDisplay());
  }
};

TEST_F(AlertTest, ADialogWaitsForAPersonToAnswer) {
  // Tab moves the focus from the first button to the second, so Return after it answers one higher
  // than the default.
  const struct {
    std::vector<std::string> keys;
    int answer;
  } cases[] = {
      {{"Return"}, kAlertFirstButtonReturn},      // The first button is the default.
      {{"Tab", "Return"}, kAlertFirstButtonReturn + 1},
      {{"Escape"}, kAlertFirstButtonReturn},  // Dismissed: as the first button.
  };
  // Lives outside the loop so that each case knows the dialog of the case before; the title is the
  // same in all of them.
  std::string earlier_dialog;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.keys));
    std::atomic<bool> answered{false};
    // A failed ASSERT in here leaves only this lambda. The test thread would stay in runModal,
    // which is why the rescue thread exists.
    std::thread person([&] {
      // This alert's dialog, not the one before it that may still be going.
      const std::string dialog = test_support::NewDialogTitled("^提示$", &earlier_dialog);
      ASSERT_FALSE(dialog.empty());
      ASSERT_TRUE(test_support::RunTool({"xdotool", "windowactivate", "--sync", dialog}));
      for (const std::string& key : c.keys)
        ASSERT_TRUE(test_support::RunTool({"xdotool", "key", key}));
    });
    // Whatever went wrong with the keys, the dialog does not outlive the
    // test: its own close answers it.
    std::thread rescue([&] {
      if (!test_support::WaitUntil([&] { return answered.load(); }, std::chrono::seconds(30)))
        test_support::RunTool({"xdotool", "search", "--onlyvisible", "--name", "^提示$", "windowactivate", "--sync", "key", "Escape"});
    });
    const Alert alert = PortBusyAlert();
    testing::internal::CaptureStderr();
    const int answer = alert.runModal();
    // Tells the rescue thread to stop polling. It is atomic because it is written here and read
    // over there.
    answered = true;
    const std::string written = testing::internal::GetCapturedStderr();
    // Both threads use locals of this iteration by reference, so they must end before it does.
    // Destroying a std::thread that has not been joined would end the process.
    person.join();
    rescue.join();
    EXPECT_EQ(answer, c.answer);
    EXPECT_EQ(written, "alert: 提示\n端口被占用，请检查后重新打开\n[确定] [取消] \n");
  }
}

TEST_F(AlertTest, TheRecorderKeepsAlertsOfEveryThreadAndAnswersTheDialogs) {
  Alert before;
  before.setMessageText("before");
  // Run off the main thread because no recorder is there yet to answer a dialog.
  std::thread([&] { before.runModal(); }).join();
  std::vector<Alert> seen;
  int answered = 0;
  {
    // The second button is chosen so that the recorder's answer can be told from the default one.
    // It applies to the alert run on the main thread below, not to the one in the thread.
    platform::desktop::AlertRecorder recorder(kAlertFirstButtonReturn + 1);
    std::thread([] {
      Alert alert;
      alert.setMessageText("from a thread");
      alert.addButtonWithTitle("OK");
      // Off the main thread there is no dialog: the first button answers.
      EXPECT_EQ(alert.runModal(), kAlertFirstButtonReturn);
    }).join();
    answered = PortBusyAlert().runModal();
    seen = recorder.alerts();
  }
  EXPECT_EQ(answered, kAlertFirstButtonReturn + 1);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].messageText(), "from a thread");
  EXPECT_EQ(seen[0].buttonTitles(), std::vector<std::string>{"OK"});
  EXPECT_EQ(seen[1].informativeText(), "端口被占用，请检查后重新打开");
  platform::desktop::AlertRecorder later;
  EXPECT_TRUE(later.alerts().empty());
}

}  // namespace
