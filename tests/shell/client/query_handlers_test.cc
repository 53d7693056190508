#include <gtest/gtest.h>

#include <memory>

#include "shell/message_handlers.h"
#include "shell/prompt_handler.h"
#include "shell/test_runner.h"
#include "tests/support/recording_browser.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace {

using test_support::RecordingBrowser;
using test_support::RecordingCallback;

TEST(PromptHandlerTest, ClaimsOnlyPromptAnswersAndAnswersThemEmpty) {
  const struct {
    const char* request;
    bool claimed;
  } cases[] = {
      {"Prompt.FPS:null", true}, {"Prompt.DSF:null", true}, {"Prompt.fps:5", true},   {"Prompt.:5", true},
      {"Prompt.DSF:0", true},    {"Prompt.DSF:-1", true},   {"Prompt.DSF:1e99", true}, {"Prompt.FPS", false},
      {"Prompt.", false},        {"xPrompt.FPS:5", false},  {"", false},
  };
  client::test_runner::PromptHandler handler;
  CefRefPtr<RecordingBrowser> browser = new RecordingBrowser();
  for (const auto& c : cases) {
    CefRefPtr<RecordingCallback> callback = new RecordingCallback();
    EXPECT_EQ(handler.OnQuery(browser, browser->GetMainFrame(), 1, c.request, false, callback), c.claimed)
        << c.request;
    const auto answers = callback->Answers();
    ASSERT_EQ(answers.size(), c.claimed ? 1u : 0u) << c.request;
    if (c.claimed) {
      EXPECT_TRUE(answers[0].success);
      EXPECT_EQ(answers[0].text, "");
    }
  }
}

// The four handlers in the order the router offers them queries: the first
// that claims a request answers it. A text that begins with "WindowTest." is
// a window command, whatever its argument mentions; a print or WebSocket
// request stays its handler's whatever its strings mention.
TEST(QueryHandlersTest, EachRequestReachesTheHandlerOfItsKind) {
  test_support::TempDir data;
  test_support::ScopedEnv xdg("XDG_DATA_HOME", data.path());
  std::vector<CefMessageRouterBrowserSide::Handler*> handlers;
  client::test_runner::CreateMessageHandlers(handlers);
  ASSERT_EQ(handlers.size(), 4u);
  const int kPrompt = 0, kPrint = 1, kWebSocket = 2, kWindow = 3, kNobody = -1;
  const struct {
    const char* request;
    int handler;
    const char* answer;  // the first one
  } cases[] = {
      {"Prompt.FPS:null", kPrompt, "ok:"},
      {R"({"Printer":{"readprintlist":"WindowTest"}})", kPrint, "fail 1007"},
      {R"({"Printer":{"readprintlist":"WindowTest.Status"}})", kPrint, "fail 1007"},
      {R"({"Printer": broken)", kPrint, "fail 1002"},
      {R"({"WebSocket":"Printer WindowTest"})", kWebSocket, "ok:null"},
      {R"({"WebSocket":{"WSIP":"WindowTest.Close"}})", kWebSocket, "ok:null"},
      {"WindowTest.Status", kWindow, R"(ok:{"height":0,"state":2,"width":0,"x":0,"y":0})"},
      {"WindowTest.OpenURL Printer-help", kWindow, "fail 3001"},
      {R"(WindowTest.OpenURL {"Printer":{"printlist":1},"WebSocket":{"WSSwitch":0}})", kWindow, "ok:yes"},
      {"WindowTest.Minimize WebSocket", kWindow, "fail 9001"},
      {"xWindowTest.Close", kWindow, "fail 9001"},
      {R"({"other":"WindowTest"})", kWindow, "fail 9001"},
      {"nothing to claim", kNobody, ""},
  };
  CefRefPtr<RecordingBrowser> browser = new RecordingBrowser();
  for (const auto& c : cases) {
    int claimer = kNobody;
    std::string answer;
    for (size_t i = 0; i < handlers.size() && claimer == kNobody; ++i) {
      CefRefPtr<RecordingCallback> callback = new RecordingCallback();
      if (!handlers[i]->OnQuery(browser, browser->GetMainFrame(), 1, c.request, false, callback))
        continue;
      claimer = static_cast<int>(i);
      const auto answers = callback->Answers();
      if (!answers.empty())
        answer = answers[0].success ? "ok:" + answers[0].text : "fail " + std::to_string(answers[0].error_code);
    }
    EXPECT_EQ(claimer, c.handler) << c.request;
    EXPECT_EQ(answer, c.answer) << c.request;
  }
  for (auto* handler : handlers)
    delete handler;
}

}  // namespace

namespace {

TEST(TestCommandsTest, ThePopupCommandAsksThePageForAWindowAndTheScaleFactorNeedsARootWindow) {
  CefRefPtr<test_support::RecordingBrowser> browser = new test_support::RecordingBrowser();
  client::test_runner::RunTest(browser, client::test_runner::kTestWindowPopup);
  client::test_runner::RunTest(browser, client::test_runner::kTestSetScaleFactor);
  EXPECT_EQ(browser->frame()->Scripts(), std::vector<std::string>{"window.open('http://www.bing.com');"});
}

}  // namespace
