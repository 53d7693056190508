// What the client handler does when its browser's web process dies: the
// start page comes back unless the page that was showing is the start page.
#include <gtest/gtest.h>

#include "tests/shell/client/client_page.h"
#include "tests/support/child_processes.h"

namespace {

using client_test::ClientPageTest;

const char kStartUrl[] = "http://127.0.0.1:55239/index.html";

class RendererCrashTest : public ClientPageTest, public testing::WithParamInterface<std::pair<const char*, bool>> {
 protected:
  void SetUp() override {
    ClientPageTest::SetUp();
    // Every page of the application's address says where it is.
    CefRegisterSchemeHandlerFactory("http", "127.0.0.1",
                                    new client_test::PageFactory("<script>document.title = location.href;</script>"));
  }
};

TEST_P(RendererCrashTest, TheStartPageComesBackUnlessItWasShowing) {
  const std::string showing = GetParam().first;
  const bool reloads = GetParam().second;
  Open(showing, kStartUrl);
  ASSERT_EQ(recorder_.addresses.size(), 1u);
  const int loads = recorder_.loads_started;

  test_support::KillWebProcesses();
  ASSERT_TRUE(RunUntil([&] { return handler_->renderer_ends == 1; }));
  if (reloads) {
    ASSERT_TRUE(WaitForLoads(loads + 1));
    EXPECT_EQ(recorder_.addresses.back(), kStartUrl);
    EXPECT_EQ(Evaluate("location.href"), kStartUrl) << "a new web process shows the start page";
  } else {
    // A reload would start at once, from the handler's own call.
    EXPECT_FALSE(RunUntil([&] { return recorder_.loads_started > loads; }, std::chrono::milliseconds(500)));
    EXPECT_EQ(recorder_.addresses.size(), 1u);
  }
}

INSTANTIATE_TEST_SUITE_P(Pages, RendererCrashTest,
                         testing::Values(std::make_pair("http://127.0.0.1:55239/index.html", false),
                                         std::make_pair("HTTP://127.0.0.1:55239/INDEX.HTML#top", false),
                                         std::make_pair("http://127.0.0.1:55239/index.html?x=1", false),
                                         std::make_pair("http://127.0.0.1:55239/other.html", true)));

}  // namespace
