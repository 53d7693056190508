// Statements the services send to the page reach the main frame of the root
// window's browser: at once on the main thread, up to their first NUL; in the
// order a worker thread sent them; to the key window's browser for
// identifier 0; and to no other page once the window is gone, nor for an
// identifier no root window's browser has.
#include <gtest/gtest.h>

#include <thread>

#include "platform/desktop/application.h"
#include "services/js/sent_to_main_exe.h"
#include "tests/shell/window/window_road_fixture.h"
#include "tests/support/wait_until.h"

namespace window_road_test {
namespace {

using test_support::RunMainLoopUntil;

class PageDeliveryTest : public WindowRoadTest {
 protected:
  // A root window whose page has loaded: statements before that have no
  // document to run in.
  scoped_refptr<client::RootWindow> OpenLoaded() {
    scoped_refptr<client::RootWindow> root_window = Open(PageConfig());
    EXPECT_TRUE(RunMainLoopUntil([&] { return Mac(root_window)->window()->title() == "Page"; }));
    return root_window;
  }

  // The scripts the renderer has received once it holds `count` of them.
  std::vector<std::string> ScriptsOnceThereAre(size_t count) {
    RunMainLoopUntil([&] { return renderer_.ExecutedScripts().size() >= count; });
    return renderer_.ExecutedScripts();
  }
};

TEST_F(PageDeliveryTest, OnTheMainThreadAStatementGoesOutBeforeTheCallReturnsUpToItsFirstNul) {
  scoped_refptr<client::RootWindow> root_window = OpenLoaded();
  SentToMainExe(std::string("f('a');\0ignored", 15), root_window->GetBrowser()->GetIdentifier());
  // No task of the main loop is left for it to run.
  EXPECT_TRUE(test_support::WaitUntil([&] { return !renderer_.ExecutedScripts().empty(); }, std::chrono::seconds(10)));
  EXPECT_EQ(renderer_.ExecutedScripts(), std::vector<std::string>{"f('a');"});
}

TEST_F(PageDeliveryTest, AWorkersStatementsRunInTheRootWindowsPageInOrder) {
  scoped_refptr<client::RootWindow> root_window = OpenLoaded();
  const int browser_id = root_window->GetBrowser()->GetIdentifier();
  std::thread worker([browser_id] {
    for (const char* statement : {"one();", "two();", "three();"})
      SentToMainExe(statement, browser_id);
  });
  worker.join();
  EXPECT_EQ(ScriptsOnceThereAre(3), (std::vector<std::string>{"one();", "two();", "three();"}));
}

TEST_F(PageDeliveryTest, IdentifierZeroMeansTheKeyWindowsPage) {
  scoped_refptr<client::RootWindow> root_window = OpenLoaded();
  ASSERT_TRUE(RunMainLoopUntil([] { return platform::desktop::Application::sharedApplication()->keyWindow(); }));
  std::thread([] { SentToMainExe("to_the_key_window();", 0); }).join();
  EXPECT_EQ(ScriptsOnceThereAre(1), std::vector<std::string>{"to_the_key_window();"});
}

TEST_F(PageDeliveryTest, AClosedRootWindowsStatementsGoNowhereElse) {
  scoped_refptr<client::RootWindow> closed = OpenLoaded();
  const int closed_id = closed->GetBrowser()->GetIdentifier();
  closed->Close(true);
  ASSERT_TRUE(WaitForEnd(closed));
  scoped_refptr<client::RootWindow> open = OpenLoaded();
  const int open_id = open->GetBrowser()->GetIdentifier();
  std::thread([closed_id, open_id] {
    SentToMainExe("late();", closed_id);
    SentToMainExe("unknown();", open_id + 1000);
    SentToMainExe("to_the_open_window();", open_id);
  }).join();
  EXPECT_EQ(ScriptsOnceThereAre(1), std::vector<std::string>{"to_the_open_window();"});
}

}  // namespace
}  // namespace window_road_test
