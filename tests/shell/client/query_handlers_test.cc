#include <gtest/gtest.h>

#include <memory>

#include "shell/message_handlers.h"
#include "shell/prompt_handler.h"
#include "shell/test_runner.h"
#include "tests/support/recording_browser.h"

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
// that claims a request answers it.
TEST(QueryHandlersTest, EachRequestReachesTheHandlerOfItsKind) {
  std::vector<CefMessageRouterBrowserSide::Handler*> handlers;
  client::test_runner::CreateMessageHandlers(handlers);
  ASSERT_EQ(handlers.size(), 4u);
  CefRefPtr<RecordingBrowser> browser = new RecordingBrowser();
  auto claimer = [&](const std::string& request) -> int {
    for (size_t i = 0; i < handlers.size(); ++i) {
      CefRefPtr<RecordingCallback> callback = new RecordingCallback();
      if (handlers[i]->OnQuery(browser, browser->GetMainFrame(), 1, request, false, callback))
        return static_cast<int>(i);
    }
    return -1;
  };
  EXPECT_EQ(claimer("Prompt.FPS:null"), 0);
  EXPECT_EQ(claimer("{\"Printer\":{\"readprintlist\":\"WindowTest\"}}"), 1);
  EXPECT_EQ(claimer("{\"Printer\": broken"), 1);
  EXPECT_EQ(claimer("{\"WebSocket\":\"Printer WindowTest\"}"), 2);
  EXPECT_EQ(claimer("WindowTest.Status"), 3);
  EXPECT_EQ(claimer("xWindowTest.Close"), 3);
  EXPECT_EQ(claimer("{\"other\":\"WindowTest\"}"), 3);
  EXPECT_EQ(claimer("nothing to claim"), -1);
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
