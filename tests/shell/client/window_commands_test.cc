/*
 * Sends window commands as text to the window command handler and checks whether each was claimed,
 * which operation reached the window runner and what was answered. Query builds a new handler with
 * a recording runner for each request and returns the three results as an Outcome, whose answers
 * Texts folds into one string. As the handler is new each time, what Store is given reaches Status
 * through window.ini in the data directory that the fixture sets up.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "services/window/window_test_handler.h"
#include "tests/support/recording_browser.h"
#include "tests/support/recording_window_runner.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace {

using client::window_test::Handler;
using test_support::RecordingBrowser;
using test_support::RecordingCallback;
using test_support::RecordingWindowRunner;

struct Outcome {
  bool claimed;
  std::vector<std::string> calls;
  std::vector<RecordingCallback::Answer> answers;
};

Outcome Query(const std::string& request) {
  // Declared before the handler whose runner writes into it, so that it outlives both.
  std::vector<std::string> calls;
  Handler handler(std::make_unique<RecordingWindowRunner>(&calls));
  CefRefPtr<RecordingBrowser> browser = new RecordingBrowser();
  CefRefPtr<RecordingCallback> callback = new RecordingCallback();
  const bool claimed = handler.OnQuery(browser, browser->GetMainFrame(), 1, request, false, callback);
  return {claimed, calls, callback->Answers()};
}

// Each answer becomes `ok:` or `fail`, the latter with its code, then its text and a semicolon.
// HardID's two answers read `ok:ID;ok:yes;`, so their order is checked too.
std::string Texts(const std::vector<RecordingCallback::Answer>& answers) {
  std::string text;
  for (const auto& a : answers)
    text += (a.success ? "ok:" : "fail " + std::to_string(a.error_code) + ":") + a.text + ";";
  return text;
}

class WindowCommandsTest : public testing::Test {
 protected:
  // Store needs this directory to exist; a test below removes it to get error 3009.
  WindowCommandsTest() { std::filesystem::create_directory(support_.Child("tillora")); }
  test_support::TempDir support_;
  test_support::ScopedEnv xdg_{"XDG_DATA_HOME", support_.path()};
};

// Position takes exactly four whole numbers, parted by commas or blanks. Three or five of them, or
// 99999999999, which does not fit a 32-bit int, are claimed yet lead to no call and no answer. A
// blank after Minimize gives error 9001, while CacheClean accepts a further word.
TEST_F(WindowCommandsTest, CommandsReachTheirOperationsAndAnswerYes) {
  const struct {
    const char* request;
    const char* call;  // "" for none
    const char* answers;
  } cases[] = {
      {"WindowTest.Position 100,50,800,600", "SetPos 100,50,800,600", "ok:yes;"},
      {"WindowTest.Position 100 50 800 600", "SetPos 100,50,800,600", "ok:yes;"},
      {"WindowTest.Position:-5,7,300,200", "SetPos -5,7,300,200", "ok:yes;"},
      {"WindowTest.Position 100,50,800", "", ""},
      {"WindowTest.Position 100,50,800,600,1", "", ""},
      {"WindowTest.Position", "", ""},
      {"WindowTest.Position 99999999999,1,2,3", "", ""},
      {"WindowTest.Minimize", "Minimize", "ok:yes;"},
      {"WindowTest.Maximize", "Maximize", "ok:yes;"},
      {"WindowTest.Restore", "Restore", "ok:yes;"},
      {"WindowTest.TopMost", "TopMost", "ok:yes;"},
      {"WindowTest.CancelTopMost", "CancelTopMost", "ok:yes;"},
      {"WindowTest.ALLScreen", "ALLScreen", "ok:yes;"},
      {"WindowTest.CancelAllScreen", "CancelAllScreen", "ok:yes;"},
      {"WindowTest.Close", "Close", "ok:yes;"},
      {"WindowTest.HardID", "HardID", "ok:ID;ok:yes;"},
      {"WindowTest.CacheClean now", "CacheClean", "ok:yes;"},
      {"WindowTest.Minimize ", "", "fail 9001:message route not found;"},
      {"xWindowTest.Close", "", "fail 9001:message route not found;"},
      {"windowtest.Close", "", ""},
  };
  for (const auto& c : cases) {
    const Outcome outcome = Query(c.request);
    // The match is case-sensitive, but `WindowTest.` need not come first: `xWindowTest.Close` is
    // claimed and then refused with 9001.
    EXPECT_EQ(outcome.claimed, std::string(c.request) != "windowtest.Close") << c.request;
    EXPECT_EQ(outcome.calls, std::string(c.call).empty() ? std::vector<std::string>{} : std::vector<std::string>{c.call})
        << c.request;
    EXPECT_EQ(Texts(outcome.answers), c.answers) << c.request;
  }
}

TEST_F(WindowCommandsTest, StoreStatusAndSystemInfoAnswerFirst) {
  EXPECT_EQ(Texts(Query("WindowTest.Store {\"x\":1,\"state\":1}").answers), "ok:save window.ini success;ok:yes;");
  EXPECT_EQ(test_support::ReadFile(support_.Child("tillora/window.ini")), "{\"x\":1,\"state\":1}");
  // Depends on the Store above, which gave x and state alone; the other fields come back as 0.
  EXPECT_EQ(Texts(Query("WindowTest.Status").answers),
            "ok:{\"height\":0,\"state\":1,\"width\":0,\"x\":1,\"y\":0};ok:yes;");
  // The error comes first and the closing `yes` still follows, so the outcome is in the first
  // answer.
  EXPECT_EQ(Texts(Query("WindowTest.Store not json").answers), "fail 3001:not avaliable json;ok:yes;");
  EXPECT_EQ(Texts(Query("WindowTest.Store").answers), "fail 3001:not avaliable json;ok:yes;");
  EXPECT_EQ(Texts(Query("WindowTest.OpenURL [").answers), "fail 3001:not avaliable json;ok:yes;");
  // Deeper than the JSON reader goes: it used to end the process.
  EXPECT_EQ(Texts(Query("WindowTest.Store " + std::string(2000, '[')).answers),
            "fail 3001:not avaliable json;ok:yes;");
  EXPECT_EQ(Texts(Query("WindowTest.OpenURL " + std::string(2000, '[')).answers),
            "fail 3001:not avaliable json;ok:yes;");
  EXPECT_EQ(Texts(Query("WindowTest.OpenURL {\"url\":\"file:///etc/passwd\"}").answers), "ok:yes;");

  std::filesystem::remove_all(support_.Child("tillora"));
  // `{}` is valid JSON, so this failure comes from writing into the missing directory.
  EXPECT_EQ(Texts(Query("WindowTest.Store {}").answers), "fail 3009:save window.ini error;ok:yes;");

  const auto info = Query("WindowTest.SystemInfo please").answers;
  ASSERT_EQ(info.size(), 2u);
  const std::string& text = info[0].text;
  EXPECT_EQ(text.front(), '{');
  // Host name and version differ between machines, so only the text around them is compared.
  EXPECT_NE(text.find("\n   \"hostName\" : \""), std::string::npos);
  EXPECT_NE(text.find("\",\n   \"sysVersion\" : \""), std::string::npos);
  const std::string end = "\",\n   \"system\" : \"Mac\"\n}\n";
  EXPECT_EQ(text.substr(text.size() - end.size()), end);
}

}  // namespace
