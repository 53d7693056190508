#include <gtest/gtest.h>

#include <memory>

#include "shell/message_handlers.h"
#include "shell/prompt_handler.h"
#include "shell/test_runner.h"
#include "tests/shell/window/window_road_fixture.h"
#include "tests/support/recording_browser.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"

namespace {

using test_support::RecordingBrowser;
using test_support::RecordingCallback;
using test_support::RunMainLoopUntil;

// Prompt answers for a real root window's browser, with a frame rate in the
// settings (the off-screen-frame-rate switch) to fall back on.
class PromptHandlerTest : public window_road_test::WindowRoadTest {
 protected:
  std::vector<const char*> Switches() const override { return {"--off-screen-frame-rate=45"}; }
};

TEST_F(PromptHandlerTest, AnswersSetTheRateAtOnceOrScheduleTheScaleFactorAndAreAnsweredEmpty) {
  scoped_refptr<client::RootWindow> root_window = Open(PageConfig());
  ASSERT_TRUE(WaitForBrowser(root_window));
  CefRefPtr<CefBrowser> browser = root_window->GetBrowser();
  const int kBefore = 7;     // the rate before each request
  const int kSettings = 45;  // the rate of the settings
  const struct {
    const char* request;
    bool claimed;
    int rate;
    int scheduled;  // tasks left for the main loop: the scale factor's
  } cases[] = {
      {"Prompt.FPS:24", true, 24, 0},       {"Prompt.FPS:0", true, kSettings, 0},
      {"Prompt.FPS:-5", true, kSettings, 0}, {"Prompt.FPS:abc", true, kSettings, 0},
      {"Prompt.FPS:5:6", true, 5, 0},       {"Prompt.FPS:null", true, kBefore, 0},
      {"Prompt.fps:5", true, kBefore, 0},   {"Prompt.:5", true, kBefore, 0},
      {"Prompt.DSF:1.5", true, kBefore, 1}, {"Prompt.DSF:0", true, kBefore, 0},
      {"Prompt.DSF:-1", true, kBefore, 0},  {"Prompt.DSF:1e99", true, kBefore, 0},
      {"Prompt.DSF:null", true, kBefore, 0}, {"Prompt.FPS", false, kBefore, 0},
      {"Prompt.", false, kBefore, 0},       {"xPrompt.FPS:5", false, kBefore, 0},
      {"", false, kBefore, 0},
  };
  client::test_runner::PromptHandler handler;
  for (const auto& c : cases) {
    browser->GetHost()->SetWindowlessFrameRate(kBefore);
    const int posted = loop_->posted;
    CefRefPtr<RecordingCallback> callback = new RecordingCallback();
    EXPECT_EQ(handler.OnQuery(browser, browser->GetMainFrame(), 1, c.request, false, callback), c.claimed)
        << c.request;
    EXPECT_EQ(browser->GetHost()->GetWindowlessFrameRate(), c.rate) << c.request;
    // The answer comes first; the scale factor waits for the main loop.
    EXPECT_EQ(loop_->posted - posted, c.scheduled) << c.request;
    const auto answers = callback->Answers();
    ASSERT_EQ(answers.size(), c.claimed ? 1u : 0u) << c.request;
    if (c.claimed) {
      EXPECT_TRUE(answers[0].success);
      EXPECT_EQ(answers[0].text, "");
    }
  }
}

// The test menu's prompts on a real page: the page is asked with the value
// as it stands, and what the person answers there comes back as the value.
TEST_F(PromptHandlerTest, TheRateCommandAsksThePageAndItsAnswerBecomesTheRate) {
  scoped_refptr<client::RootWindow> root_window = OpenPage();
  CefRefPtr<CefBrowser> browser = root_window->GetBrowser();
  const std::string before = std::to_string(browser->GetHost()->GetWindowlessFrameRate());
  RunInPage(root_window, "promptAnswer = '24';");
  client::test_runner::RunTest(browser, client::test_runner::kTestSetFps);
  ASSERT_TRUE(RunMainLoopUntil([&] { return browser->GetHost()->GetWindowlessFrameRate() == 24; }));
  RunInPage(root_window, "promptAnswer = null;");
  client::test_runner::RunTest(browser, client::test_runner::kTestSetFps);
  EXPECT_EQ(WaitForPageCalls(root_window, 2),
            (std::vector<std::string>{R"(prompt("Enter FPS",")" + before + R"("))", R"(prompt("Enter FPS","24"))"}));
  EXPECT_EQ(browser->GetHost()->GetWindowlessFrameRate(), 24);
}

// The scale factor is a root window's: an off-screen one's as its browser
// window has it, none for a windowed one, and no prompt at all for a
// browser of no root window.
TEST_F(PromptHandlerTest, TheScaleFactorCommandAsksThePageWithItsRootWindowsFactor) {
  client::RootWindowConfig windowless = PageConfig();
  windowless.with_osr = true;
  scoped_refptr<client::RootWindow> offscreen = Open(windowless);
  ASSERT_TRUE(WaitForPage(offscreen));
  scoped_refptr<client::RootWindow> windowed = OpenPage();
  CefRefPtr<RecordingBrowser> elsewhere = new RecordingBrowser();
  client::test_runner::RunTest(offscreen->GetBrowser(), client::test_runner::kTestSetScaleFactor);
  client::test_runner::RunTest(windowed->GetBrowser(), client::test_runner::kTestSetScaleFactor);
  client::test_runner::RunTest(elsewhere, client::test_runner::kTestSetScaleFactor);
  EXPECT_EQ(WaitForPageCalls(offscreen, 1),
            std::vector<std::string>{R"(prompt("Enter Device Scale Factor","1"))"});
  EXPECT_EQ(WaitForPageCalls(windowed, 1),
            std::vector<std::string>{R"(prompt("Enter Device Scale Factor","0"))"});
  EXPECT_TRUE(elsewhere->frame()->Scripts().empty());
}

// A windowless root window's scale factor, answered through the test menu's
// prompt on its page: a factor above 0 becomes its browser window's (the
// next prompt offers it, written as the person would), the others leave it
// as it was.
TEST_F(PromptHandlerTest, AScaleFactorAnswerReachesTheWindowlessBrowserUnlessItIsNoFactor) {
  client::RootWindowConfig windowless = PageConfig();
  windowless.with_osr = true;
  scoped_refptr<client::RootWindow> root_window = Open(windowless);
  ASSERT_TRUE(WaitForPage(root_window));
  CefRefPtr<CefBrowser> browser = root_window->GetBrowser();
  const struct {
    const char* answer;
    const char* offered;  // what the prompt showed before this answer
    float factor;         // the root window's factor after it
  } cases[] = {{"1.5", "1", 1.5f}, {"0", "1.5", 1.5f}, {"-1", "1.5", 1.5f},
               {"1e99", "1.5", 1.5f}, {"2", "1.5", 2.0f}};
  size_t calls = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    RunInPage(root_window, std::string("promptAnswer = '") + c.answer + "';");
    client::test_runner::RunTest(browser, client::test_runner::kTestSetScaleFactor);
    const std::vector<std::string> seen = WaitForPageCalls(root_window, ++calls);
    ASSERT_EQ(seen.size(), calls);
    EXPECT_EQ(seen.back(), std::string(R"(prompt("Enter Device Scale Factor",")") + c.offered + R"("))");
    // The factor is set once the main loop comes to it after the answer;
    // the next prompt shows whether a refused one changed it after all.
    EXPECT_TRUE(RunMainLoopUntil([&] { return root_window->GetDeviceScaleFactor() == c.factor; }));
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

TEST(TestCommandsTest, ThePopupCommandAsksThePageForAWindow) {
  CefRefPtr<test_support::RecordingBrowser> browser = new test_support::RecordingBrowser();
  client::test_runner::RunTest(browser, client::test_runner::kTestWindowPopup);
  EXPECT_EQ(browser->frame()->Scripts(), std::vector<std::string>{"window.open('http://www.bing.com');"});
}

}  // namespace
