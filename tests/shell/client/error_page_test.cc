// A failed load shows the error page of the resources; when the error page
// itself is missing, the failure stays and nothing loops.
#include <gtest/gtest.h>

#include <filesystem>

#include "include/cef_app.h"
#include "include/cef_request_context.h"
#include "shell/client_handler_std.h"
#include "shell/error_page.h"
#include "shell/main_message_loop_std.h"
#include "shell/resource_util.h"
#include "tests/platform/engine/scripted_renderer.h"
#include "tests/shell/client/page_recorder.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"

namespace {

class ErrorPageTest : public testing::Test {
 protected:
  void SetUp() override {
    static const char* argv[] = {"client_handler_tests"};
    ASSERT_TRUE(CefInitialize(CefMainArgs(1, const_cast<char**>(argv)), CefSettings(), nullptr, nullptr));
    ASSERT_TRUE(client::GetResourceDir(resources_));
  }
  void TearDown() override {
    std::filesystem::remove_all(resources_ + "/error");
    CefShutdown();
  }

  // Loads a URL nothing answers (a closed loopback port) until the browser
  // is idle again.
  CefRefPtr<CefBrowser> LoadFailing(client_test::PageRecorder& recorder) {
    CefRefPtr<client::ClientHandler> handler = new client::ClientHandlerStd(&recorder, "");
    CefRefPtr<CefBrowser> browser = CefBrowserHost::CreateBrowserSync(
        CefWindowInfo(), handler, "http://127.0.0.1:1/", CefBrowserSettings(), nullptr);
    EXPECT_TRUE(test_support::RunMainLoopUntil([&] { return recorder.loads_started > 0 && !recorder.loading; }));
    return browser;
  }

  std::string resources_;
  client::MainMessageLoopStd loop_;
  engine_test::ScriptedRenderer renderer_;
};

TEST_F(ErrorPageTest, AFailedLoadShowsTheErrorPage) {
  std::filesystem::create_directories(resources_ + "/error");
  test_support::WriteFile(resources_ + "/error/error.html", "<title>error</title>");
  client_test::PageRecorder recorder;
  CefRefPtr<CefBrowser> browser = LoadFailing(recorder);
  ASSERT_TRUE(test_support::RunMainLoopUntil([&] { return !recorder.addresses.empty() && !recorder.loading; }));
  EXPECT_EQ(recorder.addresses, std::vector<std::string>{client::ErrorPageUrl()});
  EXPECT_EQ(client::ErrorPageUrl().compare(0, 7, "file://"), 0);
  browser->GetHost()->CloseBrowser(true);
}

TEST_F(ErrorPageTest, AMissingErrorPageIsNotLoadedAgainAndAgain) {
  client_test::PageRecorder recorder;
  CefRefPtr<CefBrowser> browser = LoadFailing(recorder);
  test_support::RunMainLoopUntil([] { return false; }, std::chrono::milliseconds(200));
  EXPECT_LE(recorder.loads_started, 2) << "the failing page, then the error page once";
  EXPECT_FALSE(recorder.loading);
  EXPECT_TRUE(recorder.addresses.empty());
  browser->GetHost()->CloseBrowser(true);
}

}  // namespace
