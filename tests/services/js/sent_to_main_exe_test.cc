/*
 * Checks on which thread, and when, a statement reaches the page of a browser found by its number.
 * The recording browser keeps the scripts it is given, and the fixture registers it once the main
 * loop exists and unregisters it before shutdown.
 */
#include "services/js/sent_to_main_exe.h"

#include <gtest/gtest.h>

#include <thread>

#include "tests/services/main_thread_test.h"
#include "tests/support/recording_browser.h"
#include "tests/support/wait_until.h"

namespace {

using test_support::RecordingBrowser;

class SentToMainExeTest : public test_support::MainThreadTest {
 protected:
  void SetUp() override {
    MainThreadTest::SetUp();
    client::RegisterPageCallBrowser(browser_);
  }
  void TearDown() override {
    client::UnregisterPageCallBrowser(browser_->GetIdentifier());
    MainThreadTest::TearDown();
  }

  CefRefPtr<RecordingBrowser> browser_ = new RecordingBrowser(7);
};

TEST_F(SentToMainExeTest, OnTheMainThreadTheStatementRunsBeforeTheCallReturns) {
  // The length 15 keeps the embedded NUL in the string; the statement must end there.
  SentToMainExe(std::string("f('a');\0ignored", 15), 7);
  EXPECT_EQ(browser_->frame()->Scripts(), (std::vector<std::string>{"f('a');"}));
}

TEST_F(SentToMainExeTest, FromAnotherThreadStatementsRunLaterOnTheMainThreadInOrder) {
  std::thread([] {
    SentToMainExe("first();", 7);
    SentToMainExe("second();", 7);
  }).join();
  // The thread has finished, yet nothing has run, because the main loop has not turned since.
  EXPECT_TRUE(browser_->frame()->Scripts().empty());
  ASSERT_TRUE(test_support::RunMainLoopUntil([&] { return browser_->frame()->Scripts().size() == 2; }));
  EXPECT_EQ(browser_->frame()->Scripts(), (std::vector<std::string>{"first();", "second();"}));
}

TEST_F(SentToMainExeTest, AnUnknownOrClosedBrowserDropsTheStatement) {
  SentToMainExe("unknown();", 8);
  SentToMainExe("key_window();", 0);
  client::UnregisterPageCallBrowser(7);
  SentToMainExe("closed();", 7);
  // On the main thread a statement would have run already, so no loop is needed before this check.
  EXPECT_TRUE(browser_->frame()->Scripts().empty());
}

}  // namespace
