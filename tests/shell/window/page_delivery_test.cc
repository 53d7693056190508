// Statements the services send to the page run in the main frame of the
// root window's page: on the main thread before the call returns, up to
// their first NUL; in the order a worker thread sent them; in the key
// window's page for identifier 0; and in no other page once the window is
// gone, nor for an identifier no root window's browser has.
#include <gtest/gtest.h>

#include <thread>

#include "platform/desktop/application.h"
#include "services/js/sent_to_main_exe.h"
#include "tests/shell/window/window_road_fixture.h"
#include "tests/support/display_tools.h"
#include "tests/support/wait_until.h"

namespace window_road_test {
namespace {

using test_support::RunMainLoopUntil;

class PageDeliveryTest : public WindowRoadTest {};

TEST_F(PageDeliveryTest, OnTheMainThreadAStatementGoesOutBeforeTheCallReturnsUpToItsFirstNul) {
  scoped_refptr<client::RootWindow> root_window = OpenPage();
  // Had the statement waited for the main loop, the page's own statement
  // asked for after it would have run first; the text after the NUL would
  // have made it no statement at all.
  SentToMainExe(std::string("record('a');\0record('ignored');", 31), root_window->GetBrowser()->GetIdentifier());
  RunInPage(root_window, "record('after');");
  EXPECT_EQ(WaitForPageCalls(root_window, 2), (std::vector<std::string>{"a", "after"}));
  RunMainLoopUntil([] { return false; }, std::chrono::milliseconds(50));
  EXPECT_EQ(PageCalls(root_window).size(), 2u);
}

TEST_F(PageDeliveryTest, AWorkersStatementsRunInTheRootWindowsPageInOrder) {
  scoped_refptr<client::RootWindow> root_window = OpenPage();
  const int browser_id = root_window->GetBrowser()->GetIdentifier();
  std::vector<std::string> expected;
  for (int i = 0; i < 50; ++i)
    expected.push_back(std::to_string(i));
  std::thread worker([browser_id, &expected] {
    for (const std::string& number : expected)
      SentToMainExe("record('" + number + "');", browser_id);
  });
  worker.join();
  EXPECT_EQ(WaitForPageCalls(root_window, expected.size()), expected);
}

TEST_F(PageDeliveryTest, TwoWorkersStatementsEachKeepTheirOrderInThePage) {
  scoped_refptr<client::RootWindow> root_window = OpenPage();
  const int browser_id = root_window->GetBrowser()->GetIdentifier();
  const auto send = [browser_id](const std::string& worker) {
    for (int i = 0; i < 20; ++i)
      SentToMainExe("record('" + worker + std::to_string(i) + "');", browser_id);
  };
  std::thread first(send, "a");
  std::thread second(send, "b");
  first.join();
  second.join();
  const std::vector<std::string> calls = WaitForPageCalls(root_window, 40);
  ASSERT_EQ(calls.size(), 40u);
  for (const char* worker : {"a", "b"}) {
    std::vector<std::string> own;
    for (const std::string& call : calls) {
      if (call[0] == worker[0])
        own.push_back(call);
    }
    std::vector<std::string> expected;
    for (int i = 0; i < 20; ++i)
      expected.push_back(worker + std::to_string(i));
    EXPECT_EQ(own, expected) << worker;
  }
}

TEST_F(PageDeliveryTest, IdentifierZeroMeansTheKeyWindowsPage) {
  scoped_refptr<client::RootWindow> first = OpenPage();
  scoped_refptr<client::RootWindow> second = OpenPage();
  for (const scoped_refptr<client::RootWindow>& key : {first, second}) {
    Mac(key)->window()->makeKeyWindow();
    ASSERT_TRUE(test_support::WaitOnDisplay([&] { return Mac(key)->window()->isKeyWindow(); }));
    std::thread([] { SentToMainExe("record('to the key window');", 0); }).join();
    EXPECT_EQ(WaitForPageCalls(key, 1), std::vector<std::string>{"to the key window"});
  }
  // Each page heard only the statement sent while its window was key.
  EXPECT_EQ(PageCalls(first).size(), 1u);
  EXPECT_EQ(PageCalls(second).size(), 1u);
}

TEST_F(PageDeliveryTest, AClosedRootWindowsStatementsGoNowhereElse) {
  scoped_refptr<client::RootWindow> closed = OpenPage();
  const int closed_id = closed->GetBrowser()->GetIdentifier();
  closed->Close(true);
  ASSERT_TRUE(WaitForEnd(closed));
  scoped_refptr<client::RootWindow> open = OpenPage();
  const int open_id = open->GetBrowser()->GetIdentifier();
  std::thread([closed_id, open_id] {
    SentToMainExe("record('late');", closed_id);
    SentToMainExe("record('unknown');", open_id + 1000);
    SentToMainExe("record('to the open window');", open_id);
  }).join();
  EXPECT_EQ(WaitForPageCalls(open, 1), std::vector<std::string>{"to the open window"});
  RunMainLoopUntil([] { return false; }, std::chrono::milliseconds(50));
  EXPECT_EQ(PageCalls(open), std::vector<std::string>{"to the open window"});
}

}  // namespace
}  // namespace window_road_test
