// A failed load shows the error page of the resources; an aborted one shows
// nothing; when the error page itself is missing, the failure stays and
// nothing loops.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "shell/error_page.h"
#include "shell/resource_util.h"
#include "tests/shell/client/client_page.h"
#include "tests/support/http_fixture.h"
#include "tests/support/loopback.h"
#include "tests/support/temp_dir.h"

namespace {

using client_test::ClientPageTest;

// An address nothing answers: a port that was free a moment ago.
std::string RefusingUrl() {
  test_support::HttpFixture gone;
  return gone.Url("/");
}

class ErrorPageTest : public ClientPageTest {
 protected:
  void SetUp() override {
    ClientPageTest::SetUp();
    ASSERT_TRUE(client::GetResourceDir(resources_));
  }
  void TearDown() override {
    ClientPageTest::TearDown();
    std::filesystem::remove_all(resources_ + "/error");
  }

  void WriteErrorPage() {
    std::filesystem::create_directories(resources_ + "/error");
    test_support::WriteFile(resources_ + "/error/error.html", "<title>error page</title><p>Something went wrong</p>");
  }
  bool ErrorPageShown() const {
    const auto& addresses = recorder_.addresses;
    return std::find(addresses.begin(), addresses.end(), client::ErrorPageUrl()) != addresses.end();
  }

  std::string resources_;
  test_support::HttpFixture http_;
};

TEST_F(ErrorPageTest, AFailedLoadShowsTheErrorPage) {
  WriteErrorPage();
  Open(RefusingUrl());
  ASSERT_TRUE(WaitForLoads(2));
  EXPECT_TRUE(ErrorPageShown());
  EXPECT_EQ(browser_->GetMainFrame()->GetURL().ToString(), client::ErrorPageUrl());
  EXPECT_EQ(Evaluate("document.body.textContent"), "Something went wrong");
  EXPECT_EQ(client::ErrorPageUrl().compare(0, 7, "file://"), 0);
}

TEST_F(ErrorPageTest, ALoadAbortedByANewerOneShowsNoErrorPage) {
  WriteErrorPage();
  http_.Set("/second", {200, "text/html", "<title>second</title>"});
  // Takes the first page's request and never answers it.
  test_support::LoopbackListener silent;
  Open("about:blank");
  browser_->GetMainFrame()->LoadURL("http://127.0.0.1:" + std::to_string(silent.port()) + "/first");
  ASSERT_TRUE(RunUntil([&] { return silent.HasPendingConnection(); }));
  browser_->GetMainFrame()->LoadURL(http_.Url("/second"));
  ASSERT_TRUE(RunUntil([&] { return !recorder_.titles.empty() && recorder_.titles.back() == "second"; }));
  EXPECT_EQ(Evaluate("location.pathname"), "/second");
  EXPECT_FALSE(ErrorPageShown());

  // Stopped, it shows none either.
  browser_->GetMainFrame()->LoadURL("http://127.0.0.1:" + std::to_string(silent.port()) + "/third");
  ASSERT_TRUE(RunUntil([&] { return recorder_.loading; }));
  browser_->StopLoad();
  ASSERT_TRUE(RunUntil([&] { return !recorder_.loading; }));
  EXPECT_EQ(Evaluate("location.pathname"), "/second");
  EXPECT_FALSE(ErrorPageShown());
}

TEST_F(ErrorPageTest, AMissingErrorPageIsNotLoadedAgainAndAgain) {
  Open(RefusingUrl());
  // The failing page, then the error page, which fails too.
  ASSERT_TRUE(WaitForLoads(2));
  // A loop would start the error page again at once, each failure of a
  // missing file coming straight back.
  EXPECT_FALSE(RunUntil([&] { return recorder_.loads_started > 2; }, std::chrono::milliseconds(500)));
  EXPECT_FALSE(recorder_.loading);
}

}  // namespace
