/*
 * Checks the modal alert where no dialog is shown: the text goes to standard error and the first
 * button is the answer. A recorder, for as long as it exists, also collects alerts run on other
 * threads.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/desktop/alert.h"

namespace {

using platform::desktop::Alert;

TEST(AlertTest, RunsOnStandardErrorAndAnswersTheFirstButton) {
  Alert alert;
  alert.setMessageText("提示");
  alert.setInformativeText("端口被占用，请检查后重新打开");
  alert.addButtonWithTitle("确定");
  alert.addButtonWithTitle("取消");
  testing::internal::CaptureStderr();
  EXPECT_EQ(alert.runModal(), platform::desktop::kAlertFirstButtonReturn);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "alert: 提示\n端口被占用，请检查后重新打开\n[确定] [取消] \n");
}

TEST(AlertTest, RecorderKeepsAlertsOfEveryThreadWhileItLives) {
  // Run before any recorder exists, so it must be missing from the list checked below.
  Alert before;
  before.setMessageText("before");
  before.runModal();
  std::vector<Alert> seen;
  {
    platform::desktop::AlertRecorder recorder;
    std::thread([] {
      Alert alert;
      alert.setMessageText("from a thread");
      alert.addButtonWithTitle("OK");
      alert.runModal();
    }).join();
    // Copied out because the recorder is gone by the time the list is checked.
    seen = recorder.alerts();
  }
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].messageText(), "from a thread");
  EXPECT_EQ(seen[0].buttonTitles(), std::vector<std::string>{"OK"});
  platform::desktop::AlertRecorder later;
  EXPECT_TRUE(later.alerts().empty());
}

}  // namespace
