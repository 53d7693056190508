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
#include "tests/support/wait_until.h"

namespace {

using namespace platform::desktop;
using namespace std::chrono_literals;
using test_support::RunMainLoopUntil;

class RecordingApplication : public Application {
 public:
  std::vector<std::thread::id> terminations;
  void terminate(void*) override { terminations.push_back(std::this_thread::get_id()); }
};

class Owner : public ApplicationDelegate {
 public:
  std::vector<std::string> actions;
  bool tryToPerform(const std::string& action, void*) override {
    actions.push_back(action);
    return true;
  }
};

RecordingApplication* MakeApplication() {
  platform::RunLoop::Main()->BindToCurrentThread();
  return Application::sharedApplicationOfClass<RecordingApplication>();
}

TEST(ApplicationTest, TerminationSignalsBecomeTerminateOnTheMainThread) {
  RecordingApplication* application = MakeApplication();
  ASSERT_NE(application, nullptr);
  EXPECT_EQ(Application::sharedApplication(), application);
  for (int signal_number : {SIGTERM, SIGINT}) {
    const size_t before = application->terminations.size();
    kill(getpid(), signal_number);
    ASSERT_TRUE(RunMainLoopUntil([&] { return application->terminations.size() == before + 1; }));
  }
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
  ASSERT_TRUE(quit->perform());
  EXPECT_EQ(owner.actions, std::vector<std::string>{"menuTestsGetSource:"});
  EXPECT_EQ(application->terminations.size(), 1u);
  EXPECT_FALSE(LoadNibNamed("NoSuchNib", &owner));
  EXPECT_FALSE(LoadNibNamed("../MainMenu", &owner));
}

TEST(ApplicationTest, HidingPostsNotificationsOnce) {
  Application* application = MakeApplication();
  std::vector<std::string> heard;
  int observer;
  NotificationCenter* center = NotificationCenter::defaultCenter();
  for (const char* name : {kApplicationDidHideNotification, kApplicationDidUnhideNotification})
    center->addObserver(&observer, name, [&](const Notification& n) { heard.push_back(n.name); });
  application->hide();
  application->hide();
  application->unhide();
  center->removeObserver(&observer);
  application->hide();
  EXPECT_EQ(heard, (std::vector<std::string>{kApplicationDidHideNotification, kApplicationDidUnhideNotification}));
}

TEST(ApplicationTest, AnObserverRemovedByAnEarlierOneHearsNothing) {
  NotificationCenter center;
  int first, second;
  std::vector<int> heard;
  center.addObserver(&first, "n", [&](const Notification&) {
    heard.push_back(1);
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
    if (++repeating == 3)
      t->invalidate();
  });
  CefRefPtr<Timer> one_shot = Timer::scheduledTimer(1ms, false, [&](Timer*) { ++once; });
  ASSERT_TRUE(RunMainLoopUntil([&] { return !timer->isValid() && !one_shot->isValid(); }));
  EXPECT_EQ(repeating, 3);
  EXPECT_EQ(once, 1);
  timer->invalidate();

  CefRefPtr<Timer> cancelled = Timer::scheduledTimer(1ms, true, [&](Timer*) { ++once; });
  cancelled->invalidate();
  platform::RunLoop::Main()->RunOnce(5ms);
  EXPECT_EQ(once, 1);
}

TEST(ApplicationTest, PreferencesReadFalseUntilSet) {
  EXPECT_FALSE(PreferencesGetAppBooleanValue("voiceOverOnOffKey", "com.apple.universalaccess"));
  PreferencesSetAppBooleanValue("voiceOverOnOffKey", "com.apple.universalaccess", true);
  EXPECT_TRUE(PreferencesGetAppBooleanValue("voiceOverOnOffKey", "com.apple.universalaccess"));
  EXPECT_FALSE(PreferencesGetAppBooleanValue("voiceOverOnOffKey", "other.domain"));
}

}  // namespace
