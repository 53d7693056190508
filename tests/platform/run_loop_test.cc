/*
 * Checks the order, timing and ownership of tasks on a run loop, first on loops private to a test
 * and then on the main loop, which shares GLib's default context. Tests post closures that record
 * into local variables, run the loop on the test's own thread and compare the record. Run goes on
 * until a task calls Quit, while RunOnce does one slice and returns how many tasks it ran.
 */
#include "platform/runloop/run_loop.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

using platform::RunLoop;
using std::chrono::milliseconds;

// A clock that only moves when the test moves it.
struct ManualClock {
  RunLoop::TimePoint now{};
  // The returned function points at this clock, so the clock must outlive the loop that uses it.
  RunLoop::NowFunction Function() {
    return [this] { return now; };
  }
};

TEST(RunLoopTest, RunsTasksInPostingOrderUntilQuit) {
  RunLoop loop;
  std::vector<int> order;
  for (int i = 0; i < 5; ++i)
    loop.PostTask([&order, i] { order.push_back(i); });
  loop.PostTask([&loop] { loop.Quit(); });
  loop.PostTask([&order] { order.push_back(99); });
  // Quit stops Run before the task behind it. That task is not lost: it stays queued, and the next
  // slice runs it and returns 1.
  loop.Run();
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(loop.RunOnce(), 1);
  EXPECT_EQ(order.back(), 99);
}

TEST(RunLoopTest, ATaskWhoseCapturesPostWhenDestroyedDoesNotDeadlock) {
  RunLoop loop;
  // Posts Quit when the last copy of the capture goes.
  std::shared_ptr<void> quits_when_destroyed(nullptr, [&loop](void*) { loop.PostTask([&loop] { loop.Quit(); }); });
  loop.PostTask([quits_when_destroyed] {});
  const RunLoop::TimerId timer = loop.StartTimer([quits_when_destroyed] {}, std::chrono::hours(1));
  // The task and the timer now hold the remaining copies of the capture.
  quits_when_destroyed.reset();
  // Cancelling destroys the timer's copy and leaves the task's as the last one. That one goes
  // during Run, and its deleter posts Quit from there. A loop that destroyed tasks while holding
  // its own lock would block on itself at that point.
  EXPECT_TRUE(loop.CancelTimer(timer));
  loop.Run();
  EXPECT_EQ(loop.RunOnce(), 0);
}

TEST(RunLoopTest, DelayedTasksAndTimersFollowTheInjectedClock) {
  ManualClock clock;
  RunLoop loop(clock.Function());
  std::vector<std::string> fired;
  loop.PostDelayedTask([&] { fired.push_back("late"); }, milliseconds(50));
  loop.PostDelayedTask([&] { fired.push_back("early"); }, milliseconds(10));
  const RunLoop::TimerId cancelled = loop.StartTimer([&] { fired.push_back("cancelled"); }, milliseconds(20));

  // The clock hasn't moved, so nothing is due and the timer is still pending. Only the first
  // cancel finds it.
  EXPECT_EQ(loop.RunOnce(), 0);
  EXPECT_TRUE(loop.IsTimerPending(cancelled));
  EXPECT_TRUE(loop.CancelTimer(cancelled));
  EXPECT_FALSE(loop.CancelTimer(cancelled));

  clock.now += milliseconds(10);
  EXPECT_EQ(loop.RunOnce(), 1);
  // The clock now stands at 110 ms, past both 20 and 50. Only "late" runs, since the timer due at
  // 20 was cancelled.
  clock.now += milliseconds(100);
  EXPECT_EQ(loop.RunOnce(), 1);
  EXPECT_EQ(fired, (std::vector<std::string>{"early", "late"}));
}

TEST(RunLoopTest, ASliceDoesNotRunTasksPostedDuringIt) {
  RunLoop loop;
  int runs = 0;
  std::function<void()> repost = [&] {
    ++runs;
    loop.PostTask(repost);
  };
  loop.PostTask(repost);
  // The task posts itself again, so a slice that also took new tasks would never return.
  EXPECT_EQ(loop.RunOnce(), 1);
  EXPECT_EQ(runs, 1);
}

TEST(RunLoopTest, PostingAfterShutdownIsRefusedAndDropped) {
  RunLoop loop;
  bool ran = false;
  loop.PostTask([&] { ran = true; });
  loop.Shutdown();
  // Shutdown has already dropped the queued task. From then on posting returns false, and starting
  // a timer gives 0 in place of an id.
  EXPECT_FALSE(loop.PostTask([&] { ran = true; }));
  EXPECT_EQ(loop.StartTimer([&] { ran = true; }, milliseconds(1)), 0u);
  EXPECT_EQ(loop.RunOnce(), 0);
  EXPECT_FALSE(ran);
}

TEST(RunLoopTest, TasksFromManyThreadsRunOnTheOwnerInEachThreadsOrder) {
  RunLoop loop;
  constexpr int kThreads = 8;
  constexpr int kTasksPerThread = 200;
  std::vector<std::vector<int>> seen(kThreads);
  // Counts 8 * 200 = 1600 tasks down, and the one that reaches 0 quits the loop.
  std::atomic<int> remaining{kThreads * kTasksPerThread};
  const auto owner = std::this_thread::get_id();
  // A plain bool is enough because the tasks that write it are meant to run on the owner thread
  // alone.
  bool always_on_owner = true;

  std::vector<std::thread> posters;
  for (int t = 0; t < kThreads; ++t) {
    posters.emplace_back([&, t] {
      for (int i = 0; i < kTasksPerThread; ++i) {
        // Tasks of different threads may mix in any order. Each thread therefore has its own
        // sequence, which must come out as 0 to 199.
        loop.PostTask([&, t, i] {
          always_on_owner = always_on_owner && std::this_thread::get_id() == owner && loop.RunsTasksOnCurrentThread();
          seen[t].push_back(i);
          if (--remaining == 0)
            loop.Quit();
        });
      }
    });
  }
  loop.Run();
  for (auto& poster : posters)
    poster.join();

  EXPECT_TRUE(always_on_owner);
  for (const auto& sequence : seen) {
    ASSERT_EQ(sequence.size(), static_cast<size_t>(kTasksPerThread));
    for (int i = 0; i < kTasksPerThread; ++i)
      EXPECT_EQ(sequence[i], i);
  }
}

TEST(RunLoopTest, QuitEndsOnlyTheInnermostNestedRun) {
  RunLoop loop;
  std::vector<std::string> steps;
  loop.PostTask([&] {
    loop.PostTask([&] {
      steps.push_back("inner");
      loop.Quit();
    });
    // Runs the loop again from within a task. The inner task's Quit ends this call only, and the
    // outer Run needs the second Quit below.
    loop.Run();
    steps.push_back("after inner");
    loop.Quit();
  });
  loop.Run();
  EXPECT_EQ(steps, (std::vector<std::string>{"inner", "after inner"}));
}

}  // namespace

// The main loop runs from GLib's default context, next to the toolkit's
// and the engine's own sources.
class MainRunLoopTest : public ::testing::Test {
 protected:
  // Makes the test's thread the owner of the main loop before anything is posted or run.
  void SetUp() override { RunLoop::Main()->BindToCurrentThread(); }
};

TEST_F(MainRunLoopTest, TasksAndTheContextsOtherSourcesRunInOneRun) {
  RunLoop* loop = RunLoop::Main();
  std::vector<std::string> steps;
  g_idle_add(
      [](gpointer data) -> gboolean {
        static_cast<std::vector<std::string>*>(data)->push_back("idle");
        return G_SOURCE_REMOVE;
      },
      &steps);
  loop->PostTask([&] { steps.push_back("task"); });
  loop->PostDelayedTask(
      [&] {
        steps.push_back("delayed");
        loop->Quit();
      },
      milliseconds(20));
  // The delayed task quits after 20 ms, which leaves time for the other two. Which of those comes
  // first is left open; the checks only ask that both ran and that "delayed" was last.
  loop->Run();
  ASSERT_EQ(steps.size(), 3u);
  EXPECT_EQ(steps.back(), "delayed");
  EXPECT_NE(std::find(steps.begin(), steps.end(), "idle"), steps.end());
}

TEST_F(MainRunLoopTest, ALoopNestedInATaskStillRunsTasksInPostingOrder) {
  RunLoop* loop = RunLoop::Main();
  std::vector<int> order;
  loop->PostTask([&] {
    // A toolkit's modal loop, as a dialog runs it.
    GMainLoop* modal = g_main_loop_new(nullptr, FALSE);
    loop->PostTask([&] { order.push_back(2); });
    loop->PostTask([&, modal] {
      order.push_back(3);
      g_main_loop_quit(modal);
    });
    // Dispatches the default context while the outer task is still on the stack, so the loop must
    // be able to run tasks 1, 2 and 3 from inside a task. Task 3 then ends this modal loop.
    g_main_loop_run(modal);
    g_main_loop_unref(modal);
    order.push_back(4);
    loop->Quit();
  });
  // Queued before the loop starts, hence ahead of 2 and 3, which are posted only once the first
  // task runs.
  loop->PostTask([&] { order.push_back(1); });
  loop->Run();
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(MainRunLoopTest, APostFromAnotherThreadWakesTheContext) {
  RunLoop* loop = RunLoop::Main();
  std::thread poster([loop] {
    // Gives Run time to go to sleep with nothing to do, so that the post has to wake it. If it
    // didn't, Run would not return.
    std::this_thread::sleep_for(milliseconds(20));
    loop->PostTask([loop] { loop->Quit(); });
  });
  loop->Run();
  poster.join();
  SUCCEED();
}

TEST_F(MainRunLoopTest, ASliceRunsItsTasksAndThenTheContextsPendingEvents) {
  RunLoop* loop = RunLoop::Main();
  int idles = 0;
  int tasks = 0;
  g_idle_add(
      [](gpointer data) -> gboolean {
        ++*static_cast<int*>(data);
        return G_SOURCE_REMOVE;
      },
      &idles);
  std::function<void()> repost = [&] {
    ++tasks;
    loop->PostTask(repost);
  };
  loop->PostTask(repost);
  EXPECT_EQ(loop->RunOnce(), 1);
  EXPECT_EQ(tasks, 1);
  EXPECT_EQ(idles, 1);
}

// The wait handles the context's events meanwhile; the source's own timeout
// ends it when the task falls due.
TEST_F(MainRunLoopTest, ASliceWaitsForADelayedTask) {
  RunLoop* loop = RunLoop::Main();
  bool ran = false;
  loop->PostDelayedTask([&] { ran = true; }, milliseconds(30));
  // Five seconds is the upper limit of the wait; the task falls due after 30 ms and is counted in
  // the result.
  EXPECT_EQ(loop->RunOnce(std::chrono::seconds(5)), 1);
  EXPECT_TRUE(ran);
}
