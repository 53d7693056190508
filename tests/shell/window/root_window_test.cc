/*
 * Follows a root window from creation to use, mostly as the user and the display see it. A window
 * is first placed from its configuration and stays invisible; once the browser exists it is placed
 * again from the saved state, shown and made key, and the first load reveals the page. Tests of
 * the first stage shut the update gate before opening, while the others wait for the browser.
 * Where the window manager or the drawing has a say, the toolkit's own state is not enough, so
 * tests poll the display itself.
 */
#include <atk/atk.h>
#include <gtest/gtest.h>

#include "platform/desktop/application.h"
#include "platform/desktop/button.h"
#include "platform/desktop/opengl_view.h"
#include "platform/desktop/preferences.h"
#include "platform/desktop/screen.h"
#include "platform/desktop/text_field.h"
#include "platform/framework/engine/browser_impl.h"
#include "platform/update/updater.h"
#include "shell/no_title_window.h"
#include "tests/shell/window/window_road_fixture.h"
#include "tests/support/display_tools.h"
#include "tests/support/wait_until.h"

namespace window_road_test {
namespace {

using platform::desktop::MakeRect;
using platform::desktop::Rect;
using platform::desktop::Screen;
using test_support::RunMainLoopUntil;

class RootWindowTest : public WindowRoadTest {};

TEST_F(RootWindowTest, TheWindowIsPlacedAtCreation) {
  const struct {
    const char* label;
    // Bounds count y from the top of the 875 high usable area, frames from its bottom: 875 - 50 -
    // 600 = 225. Centred, the top is (875 - 768) / 2 = 53 after truncation, and so the bottom is
    // 875 - 53 - 768 = 54.
    CefRect bounds;
    // The bar makes the window 32 higher but does not move its top edge, so the bottom drops to
    // 875 - 53 - 800 = 22.
    bool with_controls;
    // The top lands at -96, which measured from below is 575 + 96 - 768 = -97.
    bool small_screen;
    Rect frame;
  } cases[] = {
      {"default", CefRect(), false, false, MakeRect(208, 54, 1024, 768)},
      {"explicit", CefRect(100, 50, 800, 600), false, false, MakeRect(100, 225, 800, 600)},
      {"no width counts as empty", CefRect(100, 50, 0, 600), false, false, MakeRect(208, 54, 1024, 768)},
      {"controls add the bar", CefRect(), true, false, MakeRect(208, 22, 1024, 800)},
      // Centred on 800 x 575 and truncated towards zero: -112 and -96.
      {"a screen smaller than the window", CefRect(), false, true, MakeRect(-112, -97, 1024, 768)},
  };
  // Without this the browser could appear and the saved state move the window before its first
  // frame is checked.
  UpdateGate::Close();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Filled before the window opens, as the placement depends on the screen at creation; declared
    // ahead of root_window, it is also destroyed after it.
    std::optional<test_support::ScreenSize> small;
    if (c.small_screen)
      small.emplace(800, 600);
    client::RootWindowConfig config = PageConfig();
    config.bounds = c.bounds;
    config.with_controls = c.with_controls;
    scoped_refptr<client::RootWindow> root_window = Open(config);
    platform::desktop::Window* window = Mac(root_window)->window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->className(), "NoTitleWindow");
    EXPECT_EQ(window->frame(), c.frame);
    EXPECT_FALSE(window->isVisible());  // Shown only once the browser exists.
    EXPECT_EQ(window->title(), "Tillora商户端");
    EXPECT_EQ(root_window->GetWindowHandle(), window->contentView());
    EXPECT_TRUE(window->contentView()->wantsLayer());
  }
}

TEST_F(RootWindowTest, TheNavigationBarSitsAtTheTopOfTheContent) {
  UpdateGate::Close();
  client::RootWindowConfig config = PageConfig();
  config.with_controls = true;
  scoped_refptr<client::RootWindow> root_window = Open(config);
  // The start-up picture's views sit in the content too, so the casts pick out the buttons and the
  // address field.
  const auto& views = Mac(root_window)->window()->contentView()->subviews();
  std::vector<std::pair<std::string, Rect>> bar;
  for (const auto& view : views) {
    if (auto* button = dynamic_cast<platform::desktop::Button*>(view.get())) {
      bar.emplace_back(button->title(), button->frame());
      EXPECT_FALSE(button->isEnabled());
    } else if (auto* field = dynamic_cast<platform::desktop::TextField*>(view.get())) {
      bar.emplace_back("address", field->frame());
      EXPECT_FALSE(field->wraps());
      EXPECT_TRUE(field->isScrollable());
    }
  }
  // The content is 800 high: 768 and the bar.
  const std::vector<std::pair<std::string, Rect>> expected = {
      {"Back", MakeRect(8, 773, 72, 22)},    {"Forward", MakeRect(80, 773, 72, 22)},
      {"Reload", MakeRect(152, 773, 72, 22)}, {"Stop", MakeRect(224, 773, 72, 22)},
      {"address", MakeRect(304, 773, 712, 22)},
  };
  // The 32 high bar starts at 768 and each control is 22 high, which leaves 5 above and below: 768
  // + 5 = 773. The buttons touch, 8 + 72 = 80, and the address field fills the rest but for
  // margins of 8: 1024 - 304 - 8 = 712.
  EXPECT_EQ(bar, expected);
}

TEST_F(RootWindowTest, TheSavedStatePlacesTheWindowOnceTheBrowserExists) {
  const struct {
    const char* window_ini;  // null: no file
    // States 1 and 3 restore the saved rectangle, with y turned over on the full screen height:
    // 900 - 50 - 600 = 250. State 0 covers the whole screen, state 2 the usable area, and state 5
    // keeps the placement from creation. A side of 99 or an x off the screen is not restored, and
    // the window fills the usable area as it does without a file.
    Rect frame;
    int level;
  } cases[] = {
      {nullptr, MakeRect(0, 0, 1440, 875), 0},
      {R"({"x":0,"y":0,"width":0,"height":0,"state":0})", MakeRect(0, 0, 1440, 900), 25},
      {R"({"x":100,"y":50,"width":800,"height":600,"state":1})", MakeRect(100, 250, 800, 600), 0},
      {R"({"x":100,"y":50,"width":800,"height":600,"state":3})", MakeRect(100, 250, 800, 600), 0},
      {R"({"x":100,"y":50,"width":800,"height":600,"state":2})", MakeRect(0, 0, 1440, 875), 0},
      {R"({"x":100,"y":50,"width":800,"height":600,"state":5})", MakeRect(208, 54, 1024, 768), 0},
      {R"({"x":100,"y":50,"width":99,"height":600,"state":1})", MakeRect(0, 0, 1440, 875), 0},
      {R"({"x":100,"y":50,"width":800,"height":99,"state":3})", MakeRect(0, 0, 1440, 875), 0},
      {R"({"x":5000,"y":50,"width":800,"height":600,"state":1})", MakeRect(0, 0, 1440, 875), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.window_ini ? c.window_ini : "no window.ini");
    // The case without a file has to come first: files written for later cases stay in place
    // between iterations.
    if (c.window_ini)
      WriteWindowIni(c.window_ini);
    scoped_refptr<client::RootWindow> root_window = Open(PageConfig());
    ASSERT_TRUE(WaitForBrowser(root_window));
    platform::desktop::Window* window = Mac(root_window)->window();
    EXPECT_EQ(window->frame(), c.frame);
    EXPECT_EQ(window->level(), c.level);
    EXPECT_TRUE(window->isVisible());
    // Shown where the state says, and key, once the window manager is done.
    EXPECT_TRUE(test_support::WaitOnDisplay([&] {
      const auto shown = test_support::ShownOf(window);
      return shown && shown->viewable && shown->frame == c.frame && shown->above == (c.level > 0) &&
             window->isKeyWindow() && window->frame() == c.frame;
    }));
    // The main window has no title bar or border of the window manager's.
    EXPECT_TRUE(test_support::ShownOf(window)->undecorated);
    EXPECT_EQ(test_support::ShownOf(window)->client, c.frame);
    // Placing and showing the window must not write its state back.
    if (c.window_ini) {
      EXPECT_EQ(test_support::ReadFile(data_.Child("tillora/window.ini")), c.window_ini);
    }
    root_window->Close(true);
    ASSERT_TRUE(WaitForEnd(root_window));
  }
}

TEST_F(RootWindowTest, TheBrowserShowsThePageAndTheWindowFollowsIt) {
  // Both counters may already have grown in earlier tests, so only their growth by one is checked.
  const int checks_before = platform::update::Updater::sharedUpdater()->updateChecks();
  const int updates_before = UpdateGate::Passes();
  client::RootWindowConfig config = PageConfig();
  config.with_controls = true;
  scoped_refptr<client::RootWindow> root_window = Open(config);
  ASSERT_TRUE(WaitForBrowser(root_window));
  EXPECT_EQ(UpdateGate::Passes(), updates_before + 1);
  EXPECT_EQ(platform::update::Updater::sharedUpdater()->updateChecks(), checks_before + 1);
  auto* window = static_cast<NoTitleWindow*>(Mac(root_window)->window());
  auto* view = static_cast<platform::desktop::View*>(root_window->GetBrowser()->GetHost()->GetWindowHandle());
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->superview(), window->contentView());
  // The page's title replaces the window's; the first load shows the view
  // and ends the animation.
  ASSERT_TRUE(RunMainLoopUntil([&] { return window->title() == "Page"; }));
  ASSERT_TRUE(RunMainLoopUntil([&] { return !view->isHidden(); }));
  EXPECT_FALSE(window->IsAnimating());
  ASSERT_TRUE(RunMainLoopUntil([&] { return !root_window->GetBrowser()->IsLoading(); }));
  for (const auto& subview : window->contentView()->subviews()) {
    if (auto* field = dynamic_cast<platform::desktop::TextField*>(subview.get())) {
      EXPECT_EQ(field->stringValue(), kPageUrl);
      EXPECT_TRUE(field->isEnabled());
    }
  }
  EXPECT_EQ(root_window->GetDeviceScaleFactor(), 0.0f);
  EXPECT_EQ(client::RootWindow::GetForBrowser(root_window->GetBrowser()->GetIdentifier()), root_window);
  // This unknown identifier finds nothing rather than falling back to the open window.
  EXPECT_EQ(client::RootWindow::GetForBrowser(9999), nullptr);
  EXPECT_EQ(client::RootWindow::GetForNSWindow(window), root_window);
}

// What a person sees: the page's own colour fills the main window where the
// window is, and nothing of it shows beside the window.
TEST_F(RootWindowTest, TheScreenShowsThePageInTheMainWindow) {
  // 800 x 600 at (100, 50) of the work area, which starts below the panel.
  WriteWindowIni(R"({"x":100,"y":50,"width":800,"height":600,"state":1})");
  scoped_refptr<client::RootWindow> root_window = OpenPage();
  platform::desktop::Window* window = Mac(root_window)->window();
  ASSERT_TRUE(test_support::WaitOnDisplay([&] {
    const auto shown = test_support::ShownOf(window);
    return shown && shown->viewable && shown->frame == MakeRect(100, 250, 800, 600);
  }));
  const test_support::Pixel page{kPageColour.red, kPageColour.green, kPageColour.blue};
  // On the display the window covers x 100 to 899 and y 50 to 649.
  const struct {
    const char* what;
    int x, y;
    // False asks only for some other colour, whatever lies beside the window. The corner points
    // are one pixel inside the edge and the outer ones two pixels outside, as 98 and 901 for x 100
    // to 899.
    bool shows_page;
  } points[] = {
      {"the top-left corner", 101, 51, true},    {"the middle", 500, 350, true},
      {"the bottom-right corner", 898, 648, true}, {"left of the window", 98, 350, false},
      {"right of the window", 901, 350, false},  {"above the window", 500, 48, false},
      {"below the window", 500, 651, false},
  };
  std::string differences;
  const bool shown = test_support::WaitOnDisplay([&] {
    test_support::Screenshot screen;
    differences.clear();
    for (const auto& point : points) {
      // A failed screenshot counts as a mismatch at each point, and its pixels are not read.
      if (!screen.taken() || (screen.at(point.x, point.y) == page) != point.shows_page)
        differences += std::string(point.what) + (screen.taken() ? " is " + testing::PrintToString(screen.at(point.x, point.y)) : "") + "; ";
    }
    return differences.empty();
  });
  EXPECT_TRUE(shown) << differences;
}

// What a person types into the key main window reaches its page, also
// after the window was hidden and shown again.
TEST_F(RootWindowTest, KeysTypedIntoTheMainWindowReachItsPage) {
  scoped_refptr<client::RootWindow> root_window = OpenPage();
  platform::desktop::Window* window = Mac(root_window)->window();
  // The page has to listen before the first key is sent.
  RunInPage(root_window, "document.addEventListener('keydown', function (e) { record('key ' + e.key); });");
  // xdotool types into whatever has the focus, so the keys are sent only after the window is key
  // on the toolkit's side and visible on the display.
  const auto type_when_key = [&](const char* keys) {
    return test_support::WaitOnDisplay([&] {
             const auto shown = test_support::ShownOf(window);
             return window->isKeyWindow() && shown && shown->viewable;
           }) &&
           test_support::RunTool({"xdotool", "type", "--delay", "20", keys}).has_value();
  };
  ASSERT_TRUE(type_when_key("ab"));
  EXPECT_EQ(WaitForPageCalls(root_window, 2), (std::vector<std::string>{"key a", "key b"}));
  root_window->Hide();
  // Waits until the display has really hidden the window; otherwise the next wait could be met by
  // the state from before Hide.
  ASSERT_TRUE(test_support::WaitOnDisplay([&] {
    const auto shown = test_support::ShownOf(window);
    return shown && !shown->viewable;
  }));
  root_window->Show(client::RootWindow::ShowNormal);
  ASSERT_TRUE(type_when_key("c"));
  EXPECT_EQ(WaitForPageCalls(root_window, 3), (std::vector<std::string>{"key a", "key b", "key c"}));
}

TEST_F(RootWindowTest, TheAddressFieldLoadsWhatIsTyped) {
  http_.Set("/second.html", {200, "text/html", "<title>Second</title>"});
  http_.Set("/third.html", {200, "text/html", "<title>Third</title>"});
  client::RootWindowConfig config = PageConfig();
  config.with_controls = true;
  scoped_refptr<client::RootWindow> root_window = Open(config);
  ASSERT_TRUE(WaitForBrowser(root_window));
  platform::desktop::Window* window = Mac(root_window)->window();
  // Plain pointers into the window's content, usable as long as the window keeps these views.
  platform::desktop::TextField* field = nullptr;
  platform::desktop::Button* back = nullptr;
  for (const auto& view : window->contentView()->subviews()) {
    if (auto* found = dynamic_cast<platform::desktop::TextField*>(view.get()))
      field = found;
    if (auto* button = dynamic_cast<platform::desktop::Button*>(view.get()); button && button->title() == "Back")
      back = button;
  }
  ASSERT_TRUE(field && back);
  // The field may become enabled some time after the browser exists, and typing has to wait for
  // that.
  ASSERT_TRUE(RunMainLoopUntil([&] { return field->isEnabled(); }));
  const std::string host = "127.0.0.1:" + std::to_string(http_.port());
  const struct {
    std::string typed;
    std::string title;
  } cases[] = {
      {host + "/second.html", "Second"},  // No scheme: a web address.
      {"http://" + host + "/third.html", "Third"},
  };
  for (const auto& c : cases) {
    field->setStringValue(c.typed);
    // Runs the field's action, which loads the text set above.
    ASSERT_TRUE(field->performClick());
    ASSERT_TRUE(RunMainLoopUntil([&] { return window->title() == c.title; })) << c.typed;
  }
  // Back depends on the history of the loads above: from Third it must lead to Second, so each
  // typed address made an entry of its own.
  ASSERT_TRUE(RunMainLoopUntil([&] { return back->isEnabled(); }));
  ASSERT_TRUE(back->performClick());
  ASSERT_TRUE(RunMainLoopUntil([&] { return window->title() == "Second"; }));
}

TEST_F(RootWindowTest, VoiceOverSwitchesAccessibilityOnWhenALoadEnds) {
  // Set before the window opens, so that it is in place when the first load ends.
  platform::desktop::PreferencesSetAppBooleanValue("voiceOverOnOffKey", "com.apple.universalaccess", true);
  scoped_refptr<client::RootWindow> root_window = Open(PageConfig());
  ASSERT_TRUE(WaitForBrowser(root_window));
  // The public browser interface has no getter for this state, so the test reaches the engine's
  // own class.
  auto* browser = static_cast<cef_engine::BrowserImpl*>(root_window->GetBrowser().get());
  ASSERT_TRUE(RunMainLoopUntil([&] { return browser->accessibility_state() == STATE_ENABLED; }));
}

// The same road reaches a windowless browser: its view then speaks for the
// page to assistive technology.
TEST_F(RootWindowTest, VoiceOverShowsAWindowlessPageToAssistiveTechnology) {
  platform::desktop::PreferencesSetAppBooleanValue("voiceOverOnOffKey", "com.apple.universalaccess", true);
  client::RootWindowConfig config = PageConfig();
  config.with_osr = true;
  scoped_refptr<client::RootWindow> root_window = Open(config);
  ASSERT_TRUE(WaitForPage(root_window));
  // The handle is turned into the base View first, and dynamic_cast then gives null if the browser
  // was drawn into another kind of view.
  auto* view = dynamic_cast<platform::desktop::OpenGLView*>(
      static_cast<platform::desktop::View*>(root_window->GetBrowser()->GetHost()->GetWindowHandle()));
  ASSERT_TRUE(view);
  AtkObject* accessible = view->accessible();
  ASSERT_TRUE(accessible);
  EXPECT_TRUE(RunMainLoopUntil([&] {
    return atk_object_get_role(accessible) == ATK_ROLE_PANEL && atk_object_get_n_accessible_children(accessible) == 1;
  }));
}

TEST_F(RootWindowTest, ShowAndHide) {
  scoped_refptr<client::RootWindow> root_window = Open(PageConfig());
  ASSERT_TRUE(WaitForBrowser(root_window));
  platform::desktop::Window* window = Mac(root_window)->window();
  // A hidden window has no state on the display but that it is not shown.
  const auto shown_as = [&](bool viewable, bool iconic, bool maximized) {
    return test_support::WaitOnDisplay([&] {
      const auto shown = test_support::ShownOf(window);
      // The maximized argument counts only for a visible window, so its value is ignored in the
      // calls for a minimized or hidden one.
      return shown && shown->viewable == viewable && shown->iconic == iconic &&
             (!viewable || shown->maximized == maximized);
    });
  };
  root_window->Show(client::RootWindow::ShowMinimized);
  EXPECT_TRUE(window->isMiniaturized());
  EXPECT_TRUE(shown_as(false, true, false));
  root_window->Show(client::RootWindow::ShowMaximized);
  EXPECT_FALSE(window->isMiniaturized());
  EXPECT_TRUE(window->isZoomed());
  EXPECT_TRUE(shown_as(true, false, true));
  EXPECT_EQ(window->frame(), Screen::mainScreen()->visibleFrame());
  root_window->Hide();
  EXPECT_FALSE(window->isVisible());
  EXPECT_TRUE(shown_as(false, false, true));
  root_window->Show(client::RootWindow::ShowNormal);
  EXPECT_TRUE(window->isVisible());
  // Shown normally, a zoomed window is unzoomed.
  EXPECT_FALSE(window->isZoomed());
  EXPECT_TRUE(shown_as(true, false, false));
  EXPECT_TRUE(test_support::WaitOnDisplay([&] { return window->isKeyWindow(); }));
}

TEST(RootWindowLookupTest, AWindowOfAnotherKindHasNoRootWindow) {
  // Declared before the window, so it outlives the window's pointer to it.
  class OtherDelegate : public platform::desktop::WindowDelegate {
  } other;
  CefRefPtr<platform::desktop::Window> window =
      new platform::desktop::Window(MakeRect(0, 0, 10, 10), platform::desktop::kWindowStyleMaskTitled);
  EXPECT_EQ(client::RootWindow::GetForNSWindow(window.get()), nullptr);
  // Now there is a delegate, but not a root window's: the lookup must tell the kinds apart before
  // it uses one.
  window->setDelegate(&other);
  EXPECT_EQ(client::RootWindow::GetForNSWindow(window.get()), nullptr);
  EXPECT_EQ(client::RootWindow::GetForNSWindow(nullptr), nullptr);
}

}  // namespace
}  // namespace window_road_test
