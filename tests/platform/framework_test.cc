/*
 * Drives the framework through start, task posting, message loop and shutdown by its public calls.
 * The thread that initialises it is the UI thread: tasks posted there wait until the test runs the
 * loop or pumps it once, while the IO and file threads work on their own. All of this state is
 * process-wide, so records are reset before each test and the framework is shut down after it. A
 * second start works only after a shutdown or a failed start.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "include/base/cef_logging.h"
#include "include/cef_app.h"
#include "include/test/cef_framework_testing.h"
#include "include/wrapper/cef_closure_task.h"
#include "tests/support/temp_dir.h"

namespace {

class RecordingApp : public CefApp, public CefBrowserProcessHandler {
 public:
  std::vector<std::string> calls;
  // Atomic because a request for pump work may come from whichever thread posts a task.
  std::atomic<int> pump_requests{0};
  bool context_on_ui_thread = false;

  void OnRegisterCustomSchemes(CefRawPtr<CefSchemeRegistrar> registrar) override {
    calls.push_back("schemes");
    registrar->AddCustomScheme("client", true, false, false, false, true, false);
  }
  void OnBeforeCommandLineProcessing(const CefString& process_type,
                                     CefRefPtr<CefCommandLine> command_line) override {
    calls.push_back("command line [" + process_type.ToString() + "]");
    // The first test looks for this switch on the global command line, which shows that a change
    // made here is kept.
    command_line->AppendSwitch("appended");
  }
  CefRefPtr<CefBrowserProcessHandler> GetBrowserProcessHandler() override { return this; }
  void OnContextInitialized() override {
    calls.push_back("context");
    context_on_ui_thread = CefCurrentlyOn(TID_UI);
  }
  void OnScheduleMessagePumpWork(int64_t) override { ++pump_requests; }

  IMPLEMENT_REFCOUNTING(RecordingApp);
};

class FrameworkTest : public testing::Test {
 protected:
  void SetUp() override { cef_testing::ResetRecords(); }
  // Also runs after a test that has already shut the framework down, so a repeated shutdown has to
  // be harmless.
  void TearDown() override { CefShutdown(); }

  bool Initialize(CefRefPtr<CefApp> app, CefSettings settings = CefSettings()) {
    // Static storage keeps the argument pointers valid after this function returns.
    static const char* argv[] = {"tillora", "--url=http://a/"};
    return CefInitialize(CefMainArgs(2, const_cast<char**>(argv)), settings, app, nullptr);
  }
};

TEST_F(FrameworkTest, InitializeCallsTheApplicationInTheFrameworksOrder) {
  CefRefPtr<RecordingApp> app = new RecordingApp();
  ASSERT_TRUE(Initialize(app));
  EXPECT_EQ(app->calls, (std::vector<std::string>{"schemes", "command line []", "context"}));
  EXPECT_TRUE(app->context_on_ui_thread);

  CefRefPtr<CefCommandLine> global = CefCommandLine::GetGlobalCommandLine();
  EXPECT_EQ(global->GetSwitchValue("url").ToString(), "http://a/");
  EXPECT_TRUE(global->HasSwitch("appended"));
  ASSERT_EQ(cef_testing::RegisteredCustomSchemes().size(), 1u);
  EXPECT_EQ(cef_testing::RegisteredCustomSchemes()[0].name, "client");
  EXPECT_FALSE(Initialize(app)) << "a second initialisation must fail";
}

// The application writes its own files into the cache folder's parent,
// which exists only because the framework made it.
TEST_F(FrameworkTest, InitializeMakesAMissingCacheFolderWithItsParents) {
  test_support::TempDir home;
  CefSettings settings;
  // Three levels are missing under the temporary folder: data, data/tillora and
  // data/tillora/cache.
  settings.cache_path = home.Child("data/tillora/cache");
  ASSERT_TRUE(Initialize(nullptr, settings));
  EXPECT_TRUE(test_support::FileExists(home.Child("data/tillora/cache")));
}

TEST_F(FrameworkTest, AnInjectedFailureCallsNothingAndIsReportedOnce) {
  CefRefPtr<RecordingApp> app = new RecordingApp();
  // The failure is used up by one call: the first start returns false without a callback, and the
  // second, with the same application, succeeds.
  cef_testing::FailNextInitialize();
  EXPECT_FALSE(Initialize(app));
  EXPECT_TRUE(app->calls.empty());
  // A failed start leaves no UI thread to post to, so the task is refused.
  EXPECT_FALSE(CefPostTask(TID_UI, base::Closure([] {})));
  EXPECT_TRUE(Initialize(app));
}

TEST_F(FrameworkTest, ClosuresPostedFromWorkersRunOnTheUiThreadInOrder) {
  ASSERT_TRUE(Initialize(nullptr));
  // Only UI tasks write order and all_on_ui, and the main thread reads them after the loop has
  // ended, so they need no lock.
  std::vector<int> order;
  bool all_on_ui = true;
  std::thread worker([&] {
    EXPECT_FALSE(CefCurrentlyOn(TID_UI));
    for (int i = 0; i < 100; ++i) {
      CefPostTask(TID_UI, base::Closure([&, i] {
        all_on_ui = all_on_ui && CefCurrentlyOn(TID_UI);
        order.push_back(i);
      }));
    }
    // Posted last from the same thread, so it queues behind the 100 numbered tasks and the loop
    // cannot end before they have run.
    CefPostTask(TID_UI, base::Closure([] { CefQuitMessageLoop(); }));
  });
  CefRunMessageLoop();
  worker.join();
  ASSERT_EQ(order.size(), 100u);
  for (int i = 0; i < 100; ++i)
    EXPECT_EQ(order[i], i);
  EXPECT_TRUE(all_on_ui);
}

TEST_F(FrameworkTest, IoAndFileThreadsRunTheirOwnTasks) {
  ASSERT_TRUE(Initialize(nullptr));
  for (CefThreadId id : {TID_IO, TID_FILE}) {
    // The closures hold references to these locals. That works because the loop below does not
    // return until the last closure has run.
    std::atomic<bool> on_thread{false};
    std::atomic<bool> done{false};
    ASSERT_TRUE(CefPostTask(id, base::Closure([&, id] {
      on_thread = CefCurrentlyOn(id) && !CefCurrentlyOn(TID_UI);
      // The result is stored before this hop to the UI thread, so the loop ends only once
      // on_thread has its final value.
      CefPostTask(TID_UI, base::Closure([&] {
        done = true;
        CefQuitMessageLoop();
      }));
    })));
    CefRunMessageLoop();
    EXPECT_TRUE(done);
    EXPECT_TRUE(on_thread);
  }
}

TEST_F(FrameworkTest, TasksLeftAtShutdownAreDroppedAndLaterPostsRefused) {
  ASSERT_TRUE(Initialize(nullptr));
  bool ran = false;
  // Accepted, but no loop runs before the shutdown, so the task is still queued when the framework
  // goes away.
  ASSERT_TRUE(CefPostTask(TID_UI, base::Closure([&] { ran = true; })));
  CefShutdown();
  EXPECT_FALSE(CefPostTask(TID_UI, base::Closure([&] { ran = true; })));
  EXPECT_FALSE(CefPostTask(TID_IO, base::Closure([&] { ran = true; })));
  // Gives a task that survived the shutdown, or was wrongly accepted after it, a chance to run and
  // be noticed.
  CefDoMessageLoopWork();
  EXPECT_FALSE(ran);
}

TEST_F(FrameworkTest, TheExternalPumpIsAskedForWorkOnlyWhenConfigured) {
  CefRefPtr<RecordingApp> app = new RecordingApp();
  ASSERT_TRUE(Initialize(app));
  CefPostTask(TID_UI, base::Closure([] {}));
  // The counter is not reset for the second half, so it must still be 0 here for the later value
  // of 1 to mean one request for one post.
  EXPECT_EQ(app->pump_requests, 0);
  CefShutdown();

  CefSettings settings;
  settings.external_message_pump = 1;
  ASSERT_TRUE(Initialize(app, settings));
  bool ran = false;
  CefPostTask(TID_UI, base::Closure([&] { ran = true; }));
  EXPECT_EQ(app->pump_requests, 1);
  // With an external pump the application has to do the work itself; the request alone runs
  // nothing.
  CefDoMessageLoopWork();
  EXPECT_TRUE(ran);
}

TEST_F(FrameworkTest, LogSeverityFromTheSettingsFiltersMessages) {
  CefSettings settings;
  settings.log_severity = LOGSEVERITY_ERROR;
  ASSERT_TRUE(Initialize(nullptr, settings));
  EXPECT_FALSE(LOG_IS_ON(INFO));
  EXPECT_FALSE(LOG_IS_ON(WARNING));
  EXPECT_TRUE(LOG_IS_ON(ERROR));
  // Checks the output as well as the macro: the warning must not reach standard error, and the
  // error must.
  testing::internal::CaptureStderr();
  LOG(WARNING) << "hidden";
  LOG(ERROR) << "shown";
  const std::string output = testing::internal::GetCapturedStderr();
  EXPECT_EQ(output.find("hidden"), std::string::npos);
  EXPECT_NE(output.find("shown"), std::string::npos);
}

}  // namespace
