// The window commands done by the real runner on real root windows of the
// desktop: what each command leaves of the window's frame, level and
// minimized state, the files it writes in the data folder, and what reaches
// the system's opener.
#include <gtest/gtest.h>

#include <sys/utsname.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <sstream>

#include "include/test/cef_framework_testing.h"
#include "platform/desktop/screen.h"
#include "platform/desktop/view.h"
#include "platform/hardware/registry.h"
#include "services/window/window_test_handler.h"
#include "shell/client_app_delegate.h"
#include "shell/client_application.h"
#include "tests/shell/window/fake_opener.h"
#include "tests/shell/window/window_road_fixture.h"
#include "tests/support/fake_sysfs.h"
#include "tests/support/managed_client.h"
#include "tests/support/recording_browser.h"
#include "tests/support/wait_until.h"

namespace window_road_test {
namespace {

using platform::desktop::Screen;
using platform::desktop::Size;
using platform::desktop::Window;
using test_support::RunMainLoopUntil;

// Frame (origin and size, Cocoa's coordinates), level and the states a
// command can leave the window in.
std::string Describe(const platform::desktop::Rect& frame, int level, bool minimized, bool zoomed) {
  std::ostringstream text;
  text << frame.origin.x << ',' << frame.origin.y << ' ' << frame.size.width << 'x' << frame.size.height << " level "
       << level;
  if (minimized)
    text << " minimized";
  if (zoomed)
    text << " zoomed";
  return text.str();
}

std::string Describe(const Window* window) {
  return Describe(window->frame(), window->level(), window->isMiniaturized(), window->isZoomed());
}

// The same, as the display shows it: the window manager knows a level only
// as above the normal windows or not, and a minimized window's frame only
// once it is shown again.
std::string DescribeShown(const Window* window) {
  const std::optional<test_support::Shown> shown = test_support::ShownOf(window);
  if (!shown)
    return "not on the display";
  const int level = shown->above == (window->level() > 0) ? window->level() : -1;
  return Describe(shown->iconic ? window->frame() : shown->frame, level, shown->iconic, shown->maximized);
}

// What the window says at once is what was asked for, `expected`; then
// the window manager shows it as `shown` (by default as asked), and the
// window says that too.
testing::AssertionResult ShownAs(const Window* window, const std::string& expected, const char* shown = nullptr) {
  if (Describe(window) != expected)
    return testing::AssertionFailure() << "the window says " << Describe(window);
  const std::string on_display = shown ? shown : expected;
  if (!test_support::WaitOnDisplay(
          [&] { return DescribeShown(window) == on_display && Describe(window) == on_display; }))
    return testing::AssertionFailure() << "the display shows " << DescribeShown(window) << ", the window says "
                                       << Describe(window);
  return testing::AssertionSuccess();
}

class WindowTestRunnerTest : public WindowRoadTest {
 protected:
  // The application object and its delegate are the application's own, so
  // that terminate: ends the application as it does there.
  void SetUp() override {
    WindowRoadTest::SetUp();
    application_->setDelegate(&delegate_);
  }

  void TearDown() override {
    WindowRoadTest::TearDown();
    application_->setDelegate(nullptr);
  }

  // Sends the request as the page would, from `browser`'s main frame, and
  // gives every answer it got: "ok:<text>;" or "fail <code>:<text>;".
  std::string Command(CefRefPtr<CefBrowser> browser, const std::string& request) {
    CefRefPtr<test_support::RecordingCallback> callback = new test_support::RecordingCallback();
    EXPECT_TRUE(handler_.OnQuery(browser, browser->GetMainFrame(), 1, request, false, callback)) << request;
    std::string answers;
    for (const auto& answer : callback->Answers())
      answers += (answer.success ? "ok:" : "fail " + std::to_string(answer.error_code) + ":") + answer.text + ";";
    return answers;
  }

  std::string WindowIni() const { return test_support::ReadFile(data_.Child("tillora/window.ini")); }

  ClientAppDelegate delegate_{false, false};
  client::window_test::Handler handler_;
  test_support::TempDir sysfs_;
  test_support::ScopedEnv sysfs_root_{platform::hardware::kSysfsRootEnvironment, sysfs_.path()};
  FakeOpener opener_;
};

TEST_F(WindowTestRunnerTest, CommandsMoveSizeAndStackTheQueryingWindow) {
  scoped_refptr<client::RootWindow> root_window = OpenPage();
  CefRefPtr<CefBrowser> browser = root_window->GetBrowser();
  Window* window = Mac(root_window)->window();
  ASSERT_TRUE(ShownAs(window, "0,0 1440x875 level 0"));
  // One window through a run of commands: each row starts where the row
  // before it left the window, as the window manager left it. The main
  // screen is 1440 x 900 with a 25-point panel on top; the page's positions
  // are from the top left of the whole frame.
  const struct {
    std::vector<std::string> commands;
    std::string answers;
    const char* after;
    // Where the window manager differs: it keeps windows on the screen and
    // off the panel.
    const char* shown = nullptr;
  } steps[] = {
      {{"WindowTest.Position 100,50,800,600"}, "ok:yes;", "100,250 800x600 level 0"},
      {{"WindowTest.Position:-5,7,300,200"}, "ok:yes;", "-5,693 300x200 level 0"},
      {{"WindowTest.Position 10,20,30"}, "", "-5,693 300x200 level 0"},
      {{"WindowTest.TopMost"}, "ok:yes;", "-5,693 300x200 level 25"},
      // Nothing is clamped, and moving keeps the level; the window manager
      // leaves a corner of the window on the screen.
      {{"WindowTest.Position 2000,1000,400,300"}, "ok:yes;", "2000,-400 400x300 level 25",
       "1400,-270 400x300 level 25"},
      // So the window lies on the screen, and is centred on it.
      {{"WindowTest.Restore"}, "ok:yes;", "208,79 1024x768 level 0"},
      {{"WindowTest.Restore"}, "ok:yes;", "208,79 1024x768 level 0"},
      {{"WindowTest.TopMost", "WindowTest.Maximize"}, "ok:yes;ok:yes;", "0,0 1440x875 level 0"},
      {{"WindowTest.ALLScreen"}, "ok:yes;", "0,0 1440x900 level 25"},
      {{"WindowTest.CancelTopMost"}, "ok:yes;", "0,0 1440x900 level 0"},
      {{"WindowTest.ALLScreen", "WindowTest.CancelAllScreen"}, "ok:yes;ok:yes;", "0,0 1440x875 level 0"},
      {{"WindowTest.Minimize", "WindowTest.Minimize"}, "ok:yes;ok:yes;", "0,0 1440x875 level 0 minimized"},
      // Maximize sizes the window that waits in the Dock and leaves it there.
      {{"WindowTest.Position 1,2,3,4", "WindowTest.Minimize", "WindowTest.Maximize"},
       "ok:yes;ok:yes;ok:yes;",
       "0,0 1440x875 level 0 minimized"},
      {{"WindowTest.TopMost", "WindowTest.Restore"}, "ok:yes;ok:yes;", "208,79 1024x768 level 0"},
      {{"WindowTest.Minimize", "WindowTest.Position 10,20,300,400"}, "ok:yes;ok:yes;", "10,480 300x400 level 0"},
      {{"WindowTest.Minimize ", "WindowTest.restore"},
       "fail 9001:message route not found;fail 9001:message route not found;",
       "10,480 300x400 level 0"},
  };
  for (const auto& step : steps) {
    std::string answers;
    for (const std::string& command : step.commands)
      answers += Command(browser, command);
    EXPECT_EQ(answers, step.answers) << step.commands.back();
    EXPECT_TRUE(ShownAs(window, step.after, step.shown)) << step.commands.back();
    EXPECT_EQ(window->isVisible(), !window->isMiniaturized()) << step.commands.back();
  }
  // A zoomed window is unzoomed before it is placed.
  root_window->Show(client::RootWindow::ShowMaximized);
  ASSERT_TRUE(ShownAs(window, "0,0 1440x875 level 0 zoomed"));
  EXPECT_EQ(Command(browser, "WindowTest.Position 100,50,800,600"), "ok:yes;");
  EXPECT_TRUE(ShownAs(window, "100,250 800x600 level 0"));
  window->zoom();
  EXPECT_TRUE(ShownAs(window, "0,0 1440x875 level 0 zoomed"));
}

TEST_F(WindowTestRunnerTest, PlacesFollowTheMainScreen) {
  scoped_refptr<client::RootWindow> root_window = OpenPage();
  CefRefPtr<CefBrowser> browser = root_window->GetBrowser();
  Window* window = Mac(root_window)->window();
  const std::vector<std::string> commands = {"WindowTest.Maximize", "WindowTest.ALLScreen",
                                             "WindowTest.CancelAllScreen", "WindowTest.Position 100,50,800,600",
                                             "WindowTest.Restore"};
  const struct {
    const char* label;
    Size screen;
    int panel;
    std::vector<std::string> frames;  // Asked for by each command, in order.
    // Where the window manager differs: it keeps a window that does not fit
    // below the panel, in the screen's top-left corner.
    std::vector<std::string> shown;
  } cases[] = {
      {"a 23-point panel", Size{1440, 900}, 23,
       {"0,0 1440x877", "0,0 1440x900", "0,0 1440x877", "100,250 800x600", "208,78 1024x768"}, {}},
      {"a smaller screen", Size{1280, 800}, 25,
       {"0,0 1280x775", "0,0 1280x800", "0,0 1280x775", "100,150 800x600", "128,29 1024x768"}, {}},
      // The centring offsets are truncated towards zero: -96.5 gives -96.
      {"a screen smaller than the restored window", Size{800, 600}, 25,
       {"0,0 800x575", "0,0 800x600", "0,0 800x575", "100,-50 800x600", "-112,-72 1024x768"},
       {"0,0 800x575", "0,0 800x600", "0,0 800x575", "100,-25 800x600", "0,-193 1024x768"}},
  };
  const auto frame_of = [](const std::string& description) { return description.substr(0, description.find(" level")); };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    panel_.reset();
    test_support::ScreenSize screen(int(c.screen.width), int(c.screen.height));
    panel_ = std::make_unique<test_support::TopPanel>(c.panel);
    std::vector<std::string> frames;
    for (const std::string& command : commands) {
      EXPECT_EQ(Command(browser, command), "ok:yes;") << command;
      frames.push_back(frame_of(Describe(window)));
      const std::string expected = c.shown.empty() ? c.frames[frames.size() - 1] : c.shown[frames.size() - 1];
      // The window manager has the last word on every place.
      EXPECT_TRUE(test_support::WaitOnDisplay([&] {
        return frame_of(DescribeShown(window)) == expected && frame_of(Describe(window)) == expected;
      })) << command << ": " << DescribeShown(window);
    }
    EXPECT_EQ(frames, c.frames);
    panel_.reset();
  }
  panel_ = std::make_unique<test_support::TopPanel>(25);
}

TEST_F(WindowTestRunnerTest, OnlyTheQueryingBrowsersWindowChanges) {
  scoped_refptr<client::RootWindow> first = OpenPage();
  scoped_refptr<client::RootWindow> second = OpenPage();
  Window* first_window = Mac(first)->window();
  Window* second_window = Mac(second)->window();
  ASSERT_TRUE(test_support::WaitOnDisplay([&] { return second_window->isKeyWindow(); }));
  for (const char* command : {"WindowTest.Position 10,20,300,400", "WindowTest.TopMost", "WindowTest.Minimize"})
    EXPECT_EQ(Command(first->GetBrowser(), command), "ok:yes;") << command;
  EXPECT_TRUE(ShownAs(first_window, "10,480 300x400 level 25 minimized"));
  EXPECT_TRUE(ShownAs(second_window, "0,0 1440x875 level 0"));
  EXPECT_TRUE(second_window->isKeyWindow());
}

TEST_F(WindowTestRunnerTest, ABrowserWithoutAWindowMovesNoWindow) {
  scoped_refptr<client::RootWindow> root_window = OpenPage();
  Window* window = Mac(root_window)->window();
  // One browser without a view, one whose view lies in no window.
  CefRefPtr<platform::desktop::View> loose_view = new platform::desktop::View(platform::desktop::MakeRect(0, 0, 10, 10));
  CefWindowInfo in_loose_view;
  in_loose_view.SetAsChild(loose_view.get(), 0, 0, 10, 10);
  for (const CefWindowInfo& window_info : {CefWindowInfo(), in_loose_view}) {
    CefRefPtr<test_support::ManagedClient> client = new test_support::ManagedClient(new CefResourceManager());
    CefRefPtr<CefBrowser> browser =
        CefBrowserHost::CreateBrowserSync(window_info, client, "about:blank", CefBrowserSettings(), nullptr);
    ASSERT_TRUE(browser);
    for (const char* command :
         {"WindowTest.Position 10,20,300,400", "WindowTest.Minimize", "WindowTest.Maximize", "WindowTest.Restore",
          "WindowTest.TopMost", "WindowTest.CancelTopMost", "WindowTest.ALLScreen", "WindowTest.CancelAllScreen"})
      EXPECT_EQ(Command(browser, command), "ok:yes;") << command;
    EXPECT_TRUE(ShownAs(window, "0,0 1440x875 level 0"));
    browser->GetHost()->CloseBrowser(true);
    ASSERT_TRUE(RunMainLoopUntil([] { return cef_testing::LiveBrowserCount() == 1; }));
  }
}

TEST_F(WindowTestRunnerTest, CloseEndsEveryRootWindow) {
  scoped_refptr<client::RootWindow> first = OpenPage();
  scoped_refptr<client::RootWindow> second = OpenPage();
  EXPECT_EQ(Command(first->GetBrowser(), "WindowTest.Close"), "ok:yes;");
  ASSERT_TRUE(WaitForEnd(first));
  ASSERT_TRUE(WaitForEnd(second));
  EXPECT_EQ(loop_->quits, 1);
  EXPECT_EQ(cef_testing::LiveBrowserCount(), 0u);
}

TEST_F(WindowTestRunnerTest, TheHardwareIdIsAnsweredAndWrittenBesideTheDataFolder) {
  scoped_refptr<client::RootWindow> root_window = OpenPage();
  const struct {
    const char* label;
    std::function<void(test_support::FakeSysfs&)> build;
    std::string id;
  } machines[] = {
      {"disk, platform serial and Ethernet",
       [](test_support::FakeSysfs& s) {
         s.AddDisk("sda", "ahci", "S1 23 4");
         s.SetPlatformSerial("C02X");
         s.AddInterface("eth0", 2, "00:1c:b3:09:85:15");
       },
       "S1234C02X00-1c-b3-09-85-15"},
      {"the last of two disks",
       [](test_support::FakeSysfs& s) {
         s.AddDisk("sda", "ahci", "FIRST");
         s.AddDisk("sdb", "ahci", "LAST");
         s.AddInterface("eth0", 2, "00:1c:b3:09:85:15");
       },
       "LAST00-1c-b3-09-85-15"},
      {"no AHCI disk",
       [](test_support::FakeSysfs& s) {
         s.AddDisk("nvme0n1", "nvme", "NV1");
         s.SetPlatformSerial("C02X");
         s.AddInterface("eth0", 2, "00:1c:b3:09:85:15");
       },
       "00-1c-b3-09-85-15"},
      // Last, so that the file had an id before: it is written every time.
      {"nothing to read", [](test_support::FakeSysfs&) {}, ""},
  };
  for (const auto& machine : machines) {
    SCOPED_TRACE(machine.label);
    std::vector<std::filesystem::path> previous_tree;
    for (const auto& entry : std::filesystem::directory_iterator(sysfs_.path()))
      previous_tree.push_back(entry.path());
    for (const auto& path : previous_tree)
      std::filesystem::remove_all(path);
    test_support::FakeSysfs sysfs(sysfs_.path());
    machine.build(sysfs);
    EXPECT_EQ(Command(root_window->GetBrowser(), "WindowTest.HardID"), "ok:" + machine.id + ";ok:yes;");
    EXPECT_EQ(test_support::ReadFile(data_.Child("hardid.rc")), machine.id);
  }
  EXPECT_FALSE(test_support::FileExists(data_.Child("tillora/hardid.rc")));
}

TEST_F(WindowTestRunnerTest, TheStoredStateIsReportedAndPlacesTheNextWindow) {
  scoped_refptr<client::RootWindow> root_window = OpenPage();
  CefRefPtr<CefBrowser> browser = root_window->GetBrowser();
  const std::string defaults = R"({"height":0,"state":2,"width":0,"x":0,"y":0})";
  EXPECT_EQ(Command(browser, "WindowTest.Status"), "ok:" + defaults + ";ok:yes;");
  // On a fresh data home: the framework has made the data folder. The text
  // is stored as given, comment and spacing included.
  const std::string stored = R"({ "x": 100, "y": 50, "width": 800, "height": 600, "state": 1 /* moved */ })";
  EXPECT_EQ(Command(browser, "WindowTest.Store " + stored), "ok:save window.ini success;ok:yes;");
  EXPECT_EQ(WindowIni(), stored);
  EXPECT_EQ(Command(browser, "WindowTest.Status"),
            R"(ok:{"height":600,"state":1,"width":800,"x":100,"y":50};ok:yes;)");
  EXPECT_EQ(Command(browser, "WindowTest.Store {\"x\": 1"), "fail 3001:not avaliable json;ok:yes;");
  EXPECT_EQ(WindowIni(), stored);
  // Storing does not move the window; the next one opens where it says.
  EXPECT_TRUE(ShownAs(Mac(root_window)->window(), "0,0 1440x875 level 0"));
  root_window->Close(true);
  ASSERT_TRUE(WaitForEnd(root_window));
  scoped_refptr<client::RootWindow> next = OpenPage();
  EXPECT_TRUE(ShownAs(Mac(next)->window(), "100,250 800x600 level 0"));

  // What the file holds is what the page hears, bad content as the defaults.
  test_support::WriteFile(data_.Child("tillora/window.ini"), "[1,2]");
  EXPECT_EQ(Command(next->GetBrowser(), "WindowTest.Status"), "ok:" + defaults + ";ok:yes;");
  // Without the data folder (as after a clean) nothing can be stored.
  std::filesystem::remove_all(data_.Child("tillora"));
  EXPECT_EQ(Command(next->GetBrowser(), R"(WindowTest.Store {"state":1})"), "fail 3009:save window.ini error;ok:yes;");
  EXPECT_EQ(Command(next->GetBrowser(), "WindowTest.Status"), "ok:" + defaults + ";ok:yes;");
}

TEST_F(WindowTestRunnerTest, SystemInfoNamesTheHostAndItsSystem) {
  scoped_refptr<client::RootWindow> root_window = OpenPage();
  char host[HOST_NAME_MAX + 1] = {};
  ASSERT_EQ(gethostname(host, sizeof(host) - 1), 0);
  const std::string answers = Command(root_window->GetBrowser(), "WindowTest.SystemInfo?");
  const std::string head = std::string("ok:{\n   \"hostName\" : \"") + host + "\",\n   \"sysVersion\" : \"";
  const std::string tail = "\",\n   \"system\" : \"Mac\"\n}\n;ok:yes;";
  ASSERT_GT(answers.size(), head.size() + tail.size()) << answers;
  EXPECT_EQ(answers.substr(0, head.size()), head);
  EXPECT_EQ(answers.substr(answers.size() - tail.size()), tail);
  const std::string version = answers.substr(head.size(), answers.size() - head.size() - tail.size());
  struct utsname system;
  ASSERT_EQ(uname(&system), 0);
  EXPECT_NE(version.find(std::string(system.sysname) + " " + system.release), std::string::npos) << version;
}

// Addresses a page may hand on, and whether the system's opener may get
// them: web addresses and mail only, never a file, a script, an option of
// the opener or a text without a scheme.
struct Address {
  const char* url;
  bool opened;
};

const Address kAddresses[] = {
    {"http://example.test/a?b=1&c=2#top", true},
    {"https://example.test/", true},
    {"HTTPS://EXAMPLE.TEST/UPPER", true},
    {"https://example.test/$(touch%20x);echo", true},
    {"mailto:sales@example.test?subject=Order", true},
    {"file:///etc/passwd", false},
    {"javascript:alert(1)", false},
    {"smb://server.example.test/share", false},
    {"-h", false},
    {"--help=https://example.test/", false},
    {"example.test/page", false},
    {"http:///etc/passwd", false},
    {"http://example.test/a b", false},
    {"", false},
};

// Addresses a real page opens as popups, and what of them reaches the
// system's opener: the page's engine writes each address in its standard
// form first, and only web addresses go on.
const struct {
  const char* opened;
  const char* handed_on;
} kPopups[] = {
    {"http://example.test/a?b=1&c=2#top", "http://example.test/a?b=1&c=2#top"},
    {"https://example.test/", "https://example.test/"},
    {"HTTPS://EXAMPLE.TEST/UPPER", "https://example.test/UPPER"},
    {"https://example.test/$(touch%20x);echo", "https://example.test/$(touch%20x);echo"},
    {"mailto:sales@example.test?subject=Order", nullptr},
    {"file:///etc/passwd", nullptr},
    {"smb://server.example.test/share", nullptr},
};

TEST_F(WindowTestRunnerTest, OpenUrlHandsOnlyWebAndMailAddressesToTheOpener) {
  scoped_refptr<client::RootWindow> root_window = OpenPage();
  CefRefPtr<CefBrowser> browser = root_window->GetBrowser();
  std::vector<std::string> expected;
  for (const Address& address : kAddresses) {
    EXPECT_EQ(Command(browser, std::string("WindowTest.OpenURL {\"url\":\"") + address.url + "\"}"), "ok:yes;")
        << address.url;
    if (address.opened)
      expected.push_back(FakeOpener::CallFor(address.url));
  }
  for (const char* argument : {"{}", "{\"url\":42}", "{\"link\":\"https://example.test/\"}"})
    EXPECT_EQ(Command(browser, std::string("WindowTest.OpenURL ") + argument), "ok:yes;") << argument;
  EXPECT_EQ(Command(browser, "WindowTest.OpenURL {\"url\":"), "fail 3001:not avaliable json;ok:yes;");
  std::sort(expected.begin(), expected.end());
  // Every opener was started before its command returned.
  ASSERT_TRUE(RunMainLoopUntil([] { return !FakeOpener::Running(); }));
  EXPECT_EQ(opener_.Calls(), expected);
}

TEST_F(WindowTestRunnerTest, PopupsHandOnlyWebAddressesToTheOpener) {
  scoped_refptr<client::RootWindow> root_window = OpenPage();
  std::string opens;
  std::vector<std::string> expected;
  for (const auto& popup : kPopups) {
    opens += std::string("window.open('") + popup.opened + "', '_blank');";
    if (popup.handed_on)
      expected.push_back(FakeOpener::CallFor(popup.handed_on));
  }
  // Popups are taken in the order the page opened them: once the last one
  // has reached the opener, every one before it has been decided.
  const std::string last = "https://example.test/last";
  opens += "window.open('" + last + "', '_blank');";
  expected.push_back(FakeOpener::CallFor(last));
  RunInPage(root_window, opens);
  std::sort(expected.begin(), expected.end());
  ASSERT_TRUE(RunMainLoopUntil([&] {
    const std::vector<std::string> calls = opener_.Calls();
    return std::find(calls.begin(), calls.end(), FakeOpener::CallFor(last)) != calls.end() &&
           !FakeOpener::Running();
  })) << testing::PrintToString(opener_.Calls());
  EXPECT_EQ(opener_.Calls(), expected);
  EXPECT_EQ(cef_testing::LiveBrowserCount(), 1u) << "no popup got a browser of its own";
}

}  // namespace
}  // namespace window_road_test
