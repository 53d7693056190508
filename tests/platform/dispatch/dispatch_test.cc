/*
 * Checks the queues and timers by counting what runs, when and on which thread. Work on the global
 * queue runs on other threads, so those tests poll with WaitUntil and share their counts through a
 * lock or atomics. Work on the main queue needs its loop turned, so those tests bind the loop to
 * their thread and use RunMainLoopUntil. A timer is set up before it is resumed, and what its
 * handlers use must last until its cancel handler has run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/dispatch/group.h"
#include "platform/dispatch/queue.h"
#include "platform/dispatch/timer_source.h"
#include "platform/runloop/run_loop.h"
#include "tests/support/wait_until.h"

namespace {

using namespace std::chrono_literals;
using platform::dispatch::GlobalQueue;
using platform::dispatch::MainQueue;
using platform::dispatch::TimerSource;
using test_support::RunMainLoopUntil;
using test_support::WaitUntil;

TEST(MainQueueTest, BlocksKeepTheirOrderWithTheRunLoopsOtherTasks) {
  platform::RunLoop::Main()->BindToCurrentThread();
  std::vector<std::string> order;
  platform::RunLoop::Main()->PostTask([&] { order.push_back("loop 1"); });
  MainQueue()->Async([&] { order.push_back("queue"); });
  platform::RunLoop::Main()->PostTask([&] { order.push_back("loop 2"); });
  ASSERT_TRUE(RunMainLoopUntil([&] { return order.size() == 3; }));
  EXPECT_EQ(order, (std::vector<std::string>{"loop 1", "queue", "loop 2"}));
}

TEST(ConcurrentQueueTest, ABlockedTaskDoesNotHoldUpTheOthersAndQueuedWorkRunsBeforeTheEnd) {
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<int> done{0};
  {
    platform::dispatch::ConcurrentQueue queue(4);
    queue.Async([released, &done] {
      released.wait();
      ++done;
    });
    queue.Async([&done] { ++done; });
    // One task finishes while the other still blocks its worker. The release has to come before
    // the block ends, because the queue's destructor waits for the blocked task.
    ASSERT_TRUE(WaitUntil([&] { return done == 1; }));
    release.set_value();
  }
  EXPECT_EQ(done, 2);
}

// Counts the runs of one source's handler and the most that ever ran at once.
struct RunRecord {
  std::mutex mutex;
  int runs = 0;
  int running = 0;
  int most_at_once = 0;

  void Begin() {
    std::lock_guard<std::mutex> lock(mutex);
    ++runs;
    // Counts this run before comparing, so one run alone gives 1 and an overlap gives 2 or more.
    most_at_once = std::max(most_at_once, ++running);
  }
  void End() {
    std::lock_guard<std::mutex> lock(mutex);
    --running;
  }
  int Runs() {
    std::lock_guard<std::mutex> lock(mutex);
    return runs;
  }
};

class TimerSourceTest : public testing::Test {
 protected:
  TimerSourceTest() {
    alive_.Enter();
    timer_->SetCancelHandler([this] { alive_.Leave(); });
  }
  // The handlers use the fixture: wait until none can run any more.
  void TearDown() override {
    // The cancel handler leaves the group entered in the constructor, and it runs after the last
    // event handler. Without the wait, a handler could touch the fixture's members after they are
    // gone.
    timer_->Cancel();
    alive_.Wait();
  }

  std::shared_ptr<TimerSource> timer_ = TimerSource::Create(GlobalQueue());
  platform::dispatch::Group alive_;
  RunRecord record_;
};

TEST_F(TimerSourceTest, FiresOnlyWhenEverySuspensionIsResumed) {
  timer_->SetEventHandler([this] {
    record_.Begin();
    record_.End();
  });
  timer_->SetTimer(0ms, 1h, 0ms);
  timer_->Suspend();  // created suspended: now twice
  EXPECT_TRUE(timer_->Resume());
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(record_.Runs(), 0);
  EXPECT_TRUE(timer_->Resume());
  ASSERT_TRUE(WaitUntil([&] { return record_.Runs() == 1; }));
  EXPECT_FALSE(timer_->Resume()) << "resuming more than suspended";
}

TEST_F(TimerSourceTest, ALateTimerFiresOnceAndHandlersNeverOverlap) {
  timer_->SetEventHandler([this] {
    record_.Begin();
    // The first run outlasts ten periods of 10 ms. If they were queued one by one, more runs would
    // follow the second, which moves the next firing an hour away.
    if (record_.Runs() == 1)
      std::this_thread::sleep_for(100ms);  // ten periods go by
    else
      timer_->SetTimer(1h, 1h, 0ms);  // no further periods
    record_.End();
  });
  timer_->SetTimer(0ms, 10ms, 0ms);
  timer_->Resume();
  ASSERT_TRUE(WaitUntil([&] { return record_.Runs() == 2; }));
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(record_.Runs(), 2) << "the missed periods came as one firing";
  EXPECT_EQ(record_.most_at_once, 1);
}

TEST_F(TimerSourceTest, PeriodsMissedWhileSuspendedFireOnceOnResume) {
  std::atomic<bool> last_run{false};
  timer_->SetEventHandler([this, &last_run] {
    record_.Begin();
    if (last_run)
      timer_->SetTimer(1h, 1h, 0ms);
    record_.End();
  });
  timer_->SetTimer(0ms, 400ms, 0ms);
  timer_->Resume();
  ASSERT_TRUE(WaitUntil([&] { return record_.Runs() == 1; }));
  timer_->Suspend();
  std::this_thread::sleep_for(450ms);  // the second period came while suspended
  EXPECT_EQ(record_.Runs(), 1);
  // Set before resuming, so that the next run pushes the timer an hour away and the period at 800
  // ms adds no third run.
  last_run = true;
  timer_->Resume();
  // The next period is still 350 ms away.
  EXPECT_TRUE(WaitUntil([&] { return record_.Runs() == 2; }, 300ms));
  std::this_thread::sleep_for(30ms);
  EXPECT_EQ(record_.Runs(), 2);
}

TEST(TimerCancelTest, NoHandlerStartsAfterCancelAndTheCancelHandlerWaitsForTheRunningOne) {
  auto timer = TimerSource::Create(GlobalQueue());
  RunRecord record;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  // The handler keeps a copy, so the use count falls back to 1 only when the handler itself has
  // been destroyed.
  auto held = std::make_shared<int>(0);
  platform::dispatch::Group alive;
  alive.Enter();
  std::atomic<bool> cancel_ran{false};
  timer->SetEventHandler([&record, released, held] {
    record.Begin();
    released.wait();
    record.End();
  });
  timer->SetCancelHandler([&] {
    EXPECT_EQ(record.running, 0);
    cancel_ran = true;
    alive.Leave();
  });
  timer->SetTimer(0ms, 1ms, 0ms);
  timer->Resume();
  ASSERT_TRUE(WaitUntil([&] { return record.Runs() == 1; }));
  timer->Cancel();  // returns while the handler still runs
  EXPECT_TRUE(timer->IsCancelled());
  // The first run is still blocked, so the cancel handler has to wait for it.
  EXPECT_FALSE(cancel_ran);
  release.set_value();
  alive.Wait();
  EXPECT_EQ(record.Runs(), 1);
  EXPECT_TRUE(WaitUntil([&] { return held.use_count() == 1; })) << "the handler was released";
}

TEST(TimerOnMainQueueTest, RunsItsHandlerOnTheMainThread) {
  platform::RunLoop::Main()->BindToCurrentThread();
  auto timer = TimerSource::Create(MainQueue());
  std::thread::id ran_on;
  timer->SetEventHandler([&] { ran_on = std::this_thread::get_id(); });
  timer->SetTimer(0ms, 1h, 0ms);
  timer->Resume();
  // The handler runs inside this loop on the same thread, so the plain variable needs no lock.
  ASSERT_TRUE(RunMainLoopUntil([&] { return ran_on != std::thread::id(); }));
  EXPECT_EQ(ran_on, std::this_thread::get_id());
  timer->Cancel();
}

}  // namespace
