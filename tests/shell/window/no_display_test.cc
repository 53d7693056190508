// Root windows and the window commands on a machine without a screen: the
// geometry rules meet an empty visible frame.
#include <gtest/gtest.h>

#include <sstream>

#include "platform/desktop/display.h"
#include "platform/desktop/screen.h"
#include "services/window/window_test_handler.h"
#include "tests/shell/window/window_road_fixture.h"
#include "tests/support/recording_browser.h"

namespace window_road_test {
namespace {

using platform::desktop::MakeRect;
using platform::desktop::Window;

// Origin, then size, as in "100,-650 800x600", so that a table can hold expected frames as plain
// text and a mismatch prints readably.
std::string Frame(const Window* window) {
  const platform::desktop::Rect frame = window->frame();
  std::ostringstream text;
  text << frame.origin.x << ',' << frame.origin.y << ' ' << frame.size.width << 'x' << frame.size.height;
  return text.str();
}

class NoScreenTest : public WindowRoadTest {
 protected:
  // The frames expected below hold only without a screen. A fatal failure here keeps the test's
  // body from running, so a machine with a display reports this cause and not a list of wrong
  // numbers.
  void SetUp() override {
    WindowRoadTest::SetUp();
    ASSERT_FALSE(platform::desktop::HasDisplay());
    ASSERT_EQ(platform::desktop::Screen::mainScreen(), nullptr);
  }

  // Hands the request straight to the handler, without a page's script, and joins every answer
  // given by the time OnQuery() returns. "ok:yes;" thus means exactly one answer, a success; a
  // second one would lengthen the text.
  std::string Command(CefRefPtr<CefBrowser> browser, const std::string& request) {
    CefRefPtr<test_support::RecordingCallback> callback = new test_support::RecordingCallback();
    EXPECT_TRUE(handler_.OnQuery(browser, browser->GetMainFrame(), 1, request, false, callback)) << request;
    std::string answers;
    for (const auto& answer : callback->Answers())
      answers += (answer.success ? "ok:" : "fail:") + answer.text + ";";
    return answers;
  }

  client::window_test::Handler handler_;
};

TEST_F(NoScreenTest, TheWindowIsPlacedByAnEmptyVisibleFrame) {
  UpdateGate::Close();
  scoped_refptr<client::RootWindow> root_window = Open(PageConfig());
  // Centring in a frame of no size at 0,0 gives (0 - 1024) / 2 = -512 and (0 - 768) / 2 = -384.
  EXPECT_EQ(Mac(root_window)->window()->frame(), MakeRect(-512, -384, 1024, 768));
}

TEST_F(NoScreenTest, TheCommandsPlaceByAnEmptyScreen) {
  WriteWindowIni(R"({"x":0,"y":0,"width":0,"height":0,"state":5})");
  scoped_refptr<client::RootWindow> root_window = Open(PageConfig());
  ASSERT_TRUE(WaitForBrowser(root_window));
  CefRefPtr<CefBrowser> browser = root_window->GetBrowser();
  const Window* window = Mac(root_window)->window();
  // The steps run in order on one window, each starting from the frame the last one left. For
  // Position the frame's origin is the bottom left corner, so y is 0 - 50 - 600 = -650.
  const struct {
    const char* command;
    const char* frame;
  } steps[] = {
      {"WindowTest.Maximize", "0,0 0x0"},
      {"WindowTest.ALLScreen", "0,0 0x0"},
      {"WindowTest.CancelAllScreen", "0,0 0x0"},
      // The page's y counts from the top of a screen 0 high.
      {"WindowTest.Position 100,50,800,600", "100,-650 800x600"},
      // Centred by an empty visible frame.
      {"WindowTest.Restore", "-512,-384 1024x768"},
  };
  for (const auto& step : steps) {
    EXPECT_EQ(Command(browser, step.command), "ok:yes;") << step.command;
    // Read with no turn of the loop after the answer, so the command must have changed the frame
    // before it returned.
    EXPECT_EQ(Frame(window), step.frame) << step.command;
  }
}

}  // namespace
}  // namespace window_road_test
