// What the client handler does when its browser's renderer dies: the start
// page comes back unless the page that was showing is the start page.
#include <gtest/gtest.h>

#include "include/cef_app.h"
#include "include/cef_request_context.h"
#include "shell/client_handler_std.h"
#include "shell/main_message_loop_std.h"
#include "tests/platform/engine/scripted_renderer.h"
#include "tests/shell/client/page_recorder.h"
#include "tests/support/wait_until.h"

namespace {

const char kStartUrl[] = "http://127.0.0.1:55239/index.html";

class RendererCrashTest : public testing::TestWithParam<std::pair<const char*, bool>> {
 protected:
  void SetUp() override {
    static const char* argv[] = {"client_handler_tests"};
    ASSERT_TRUE(CefInitialize(CefMainArgs(1, const_cast<char**>(argv)), CefSettings(), nullptr, nullptr));
    CefRegisterSchemeHandlerFactory("http", "127.0.0.1", new client_test::PageFactory("<p>page</p>"));
  }
  void TearDown() override {
    CefClearSchemeHandlerFactories();
    CefShutdown();
  }

  client::MainMessageLoopStd loop_;
  engine_test::ScriptedRenderer renderer_;
};

TEST_P(RendererCrashTest, TheStartPageComesBackUnlessItWasShowing) {
  const std::string showing = GetParam().first;
  const bool reloads = GetParam().second;
  client_test::PageRecorder recorder;
  CefRefPtr<client::ClientHandler> handler = new client::ClientHandlerStd(&recorder, kStartUrl);
  CefRefPtr<CefBrowser> browser =
      CefBrowserHost::CreateBrowserSync(CefWindowInfo(), handler, showing, CefBrowserSettings(), nullptr);
  ASSERT_TRUE(test_support::RunMainLoopUntil([&] { return recorder.addresses.size() == 1 && !recorder.loading; }));

  renderer_.Crash();
  if (reloads) {
    ASSERT_TRUE(test_support::RunMainLoopUntil([&] { return recorder.addresses.size() == 2; }));
    EXPECT_EQ(recorder.addresses.back(), kStartUrl);
  } else {
    // A reload would show up as a second address; give the report of the
    // renderer's end time to arrive and be handled.
    test_support::RunMainLoopUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(recorder.addresses.size(), 1u);
  }
  browser->GetHost()->CloseBrowser(true);
  test_support::RunMainLoopUntil([&] { return !browser->GetMainFrame(); });
}

INSTANTIATE_TEST_SUITE_P(Pages, RendererCrashTest,
                         testing::Values(std::make_pair("http://127.0.0.1:55239/index.html", false),
                                         std::make_pair("HTTP://127.0.0.1:55239/INDEX.HTML#top", false),
                                         std::make_pair("http://127.0.0.1:55239/index.html?x=1", false),
                                         std::make_pair("http://127.0.0.1:55239/other.html", true)));

}  // namespace
