/*
 * Checks the application object and the services around it: signals, the main menu, notifications,
 * timers and preferences. The tests share one RecordingApplication, whose list of terminations
 * grows from test to test, so they compare it with a count taken beforehand. Menu actions travel
 * from an item to the delegate or, for quitting, to terminate. Most results arrive through the
 * main loop, so a test triggers something and then runs the loop until the effect shows.
 */
#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/desktop/application.h"
#include "platform/desktop/nib.h"
#include "platform/desktop/notification_center.h"
#include "platform/desktop/preferences.h"
#include "platform/desktop/timer.h"
#include "platform/runloop/run_loop.h"
#include "platform/desktop/window.h"
#include "tests/platform/desktop/test_application.h"
#include "tests/support/display_tools.h"
#include "tests/support/wait_until.h"

namespace {

using namespace platform::desktop;
using namespace std::chrono_literals;
using desktop_test::RecordingApplication;
using test_support::RunMainLoopUntil;

// Serves both as the application's delegate and as the owner passed to LoadNibNamed, and notes the
// actions that reach it.
class Owner : public ApplicationDelegate {
 public:
  std::vector<std::string> actions;
  bool tryToPerform(const std::string& action, void*) override {
    actions.push_back(action);
    // Reports each action as handled, whatever its name.
    return true;
  }
};

RecordingApplication* MakeApplication() { return desktop_test::TestApplication(); }

TEST(ApplicationTest, TerminationSignalsBecomeTerminateOnTheMainThread) {
  RecordingApplication* application = MakeApplication();
  ASSERT_NE(application, nullptr);
  EXPECT_EQ(Application::sharedApplication(), application);
  for (int signal_number : {SIGTERM, SIGINT}) {
    const size_t before = application->terminations.size();
    // The next signal is sent only after this one has been seen, so each must add exactly one
    // termination.
    kill(getpid(), signal_number);
    ASSERT_TRUE(RunMainLoopUntil([&] { return application->terminations.size() == before + 1; }));
  }
  // The handling must have moved to the thread that runs the loop, whichever thread the signal
  // itself arrived on.
  for (const auto& id : application->terminations)
    EXPECT_EQ(id, std::this_thread::get_id());
}

TEST(ApplicationTest, TheMainMenuSendsItsActions) {
  RecordingApplication* application = MakeApplication();
  Owner owner;
  application->setDelegate(&owner);
  ASSERT_TRUE(LoadNibNamed("MainMenu", &owner));
  ASSERT_NE(application->mainMenu(), nullptr);
  MenuItem* tests = application->mainMenu()->itemWithTitle("Tests");
  ASSERT_NE(tests, nullptr);
  ASSERT_NE(tests->submenu(), nullptr);
  EXPECT_EQ(tests->submenu()->items().size(), 16u);
  ASSERT_TRUE(tests->submenu()->itemWithTitle("Get Source")->perform());
  MenuItem* quit = application->mainMenu()->itemWithTitle("tillora")->submenu()->itemWithTitle("Quit tillora");
  ASSERT_NE(quit, nullptr);
  EXPECT_EQ(quit->keyEquivalent(), "q");
  const size_t terminations = application->terminations.size();
  ASSERT_TRUE(quit->perform());
  // Quit was performed as well, yet it is missing here: it ended in terminate and never reached
  // the delegate.
  EXPECT_EQ(owner.actions, std::vector<std::string>{"menuTestsGetSource:"});
  EXPECT_EQ(application->terminations.size(), terminations + 1);
  // An unknown name and a name that steps out of its folder are both refused with false.
  EXPECT_FALSE(LoadNibNamed("NoSuchNib", &owner));
  EXPECT_FALSE(LoadNibNamed("../MainMenu", &owner));
  // The owner is a local and the application outlives the test, so the pointer has to be cleared
  // before the owner goes.
  application->setDelegate(nullptr);
}

TEST(ApplicationTest, TheMenuBarOfAWindowSendsWhatIsChosen) {
  RecordingApplication* application = MakeApplication();
  Owner owner;
  application->setDelegate(&owner);
  ASSERT_TRUE(LoadNibNamed("MainMenu", &owner));
  const Rect content = MakeRect(100, 100, 600, 400);
  CefRefPtr<Window> window = new Window(content, kWindowStyleMaskTitled | kWindowStyleMaskClosable);
  // A window without a title bar gets no menu bar, even though a main menu is set.
  CefRefPtr<Window> borderless = new Window(MakeRect(0, 0, 10, 10), kWindowStyleMaskBorderless);
  EXPECT_EQ(test_support::MenuBarOf(borderless.get()), nullptr);
  GtkWidget* bar = test_support::MenuBarOf(window.get());
  ASSERT_NE(bar, nullptr);
  // The bar makes the frame taller and takes nothing from the content, which keeps the 600 x 400
  // it was asked for.
  EXPECT_EQ(window->contentView()->frame(), MakeRect(0, 0, 600, 400));
  window->makeKeyAndOrderFront();
  // The steps below go through the display, so the window must have the keyboard and its shown
  // frame must agree with the one it reports.
  ASSERT_TRUE(test_support::WaitOnDisplay([&] {
    const auto shown = test_support::ShownOf(window.get());
    return window->isKeyWindow() && shown && shown->frame == window->frame();
  }));
  // The bar sits above the content, inside the frame.
  const Decorations decorations = Window::titledDecorations();
  // The bar's height is what remains of the frame's height after the content's 400 and the
  // decorations above and below. GTK's own allocation is compared with it further down.
  const double bar_height =
      window->frame().size.height - content.size.height - decorations.top - decorations.bottom;
  EXPECT_GT(bar_height, 0);
  EXPECT_EQ(window->contentRectForFrameRect(window->frame()), content);
  GtkAllocation bar_area;
  gtk_widget_get_allocation(bar, &bar_area);
  EXPECT_EQ(bar_area.y, 0);
  EXPECT_EQ(bar_area.height, bar_height);

  // Chosen on the display instead of through perform(), so this covers the way from the GTK bar to
  // the delegate.
  ASSERT_TRUE(test_support::ChooseFromMenuBar(window.get(), "Tests", "Zoom In"));
  ASSERT_TRUE(test_support::WaitOnDisplay([&] { return !owner.actions.empty(); }));
  EXPECT_EQ(owner.actions, std::vector<std::string>{"menuTestsZoomIn:"});

  // The quit item's key equivalent, Control-Q, typed into the window.
  const size_t terminations = application->terminations.size();
  ASSERT_TRUE(test_support::RunTool({"xdotool", "key", "ctrl+q"}));
  ASSERT_TRUE(test_support::WaitOnDisplay([&] { return application->terminations.size() == terminations + 1; }));

  // A new main menu: the window keeps its frame, the content takes the rest.
  const Rect frame = window->frame();
  application->setMainMenu(nullptr);
  EXPECT_EQ(test_support::MenuBarOf(window.get()), nullptr);
  EXPECT_EQ(window->frame(), frame);
  // With a bar 25 high, for example, the content would grow from 400 to 425 inside an unchanged
  // frame.
  EXPECT_EQ(window->contentView()->frame().size.height, content.size.height + bar_height);
  application->setDelegate(nullptr);
}

TEST(ApplicationTest, HidingPostsNotificationsOnce) {
  Application* application = MakeApplication();
  std::vector<std::string> heard;
  // Its address identifies the observer when adding and removing, so it needs no value.
  int observer;
  NotificationCenter* center = NotificationCenter::defaultCenter();
  for (const char* name : {kApplicationDidHideNotification, kApplicationDidUnhideNotification})
    center->addObserver(&observer, name, [&](const Notification& n) { heard.push_back(n.name); });
  application->hide();
  // The application is already hidden, so this must post nothing: one hide and one unhide are
  // expected in all.
  application->hide();
  application->unhide();
  center->removeObserver(&observer);
  // Comes after the removal, so it must not be heard.
  application->hide();
  EXPECT_EQ(heard, (std::vector<std::string>{kApplicationDidHideNotification, kApplicationDidUnhideNotification}));
}

TEST(ApplicationTest, AnObserverRemovedByAnEarlierOneHearsNothing) {
  // A center of its own, so observers on the shared default one play no part.
  NotificationCenter center;
  int first, second;
  std::vector<int> heard;
  center.addObserver(&first, "n", [&](const Notification&) {
    heard.push_back(1);
    // The removal happens while "n" is still being delivered. A center that walked a copy of its
    // observers without checking them again would still call the second one and record a 2.
    center.removeObserver(&second);
  });
  center.addObserver(&second, "n", [&](const Notification&) { heard.push_back(2); });
  center.postNotification("n", nullptr);
  EXPECT_EQ(heard, std::vector<int>{1});
}

TEST(ApplicationTest, Timers) {
  MakeApplication();
  int repeating = 0, once = 0;
  CefRefPtr<Timer> timer = Timer::scheduledTimer(1ms, true, [&](Timer* t) {
    // The timer ends itself from inside its own callback: it counts 1, 2, 3 and must not fire a
    // fourth time.
    if (++repeating == 3)
      t->invalidate();
  });
  CefRefPtr<Timer> one_shot = Timer::scheduledTimer(1ms, false, [&](Timer*) { ++once; });
  // Nobody invalidates the one-shot timer; it has to become invalid by itself after firing.
  ASSERT_TRUE(RunMainLoopUntil([&] { return !timer->isValid() && !one_shot->isValid(); }));
  EXPECT_EQ(repeating, 3);
  EXPECT_EQ(once, 1);
  // Invalidating a timer that has already ended must be accepted.
  timer->invalidate();

  CefRefPtr<Timer> cancelled = Timer::scheduledTimer(1ms, true, [&](Timer*) { ++once; });
  // Cancelled before the loop has had a turn, so the callback must never run and the count stays
  // at the 1 left by the one-shot timer.
  cancelled->invalidate();
  platform::RunLoop::Main()->RunOnce(5ms);
  EXPECT_EQ(once, 1);
}

TEST(ApplicationTest, PreferencesReadFalseUntilSet) {
  EXPECT_FALSE(PreferencesGetAppBooleanValue("voiceOverOnOffKey", "com.apple.universalaccess"));
  PreferencesSetAppBooleanValue("voiceOverOnOffKey", "com.apple.universalaccess", true);
  EXPECT_TRUE(PreferencesGetAppBooleanValue("voiceOverOnOffKey", "com.apple.universalaccess"));
  // A value belongs to its key and domain together, so the same key in another domain still reads
  // false.
  EXPECT_FALSE(PreferencesGetAppBooleanValue("voiceOverOnOffKey", "other.domain"));
}

}  // namespace
