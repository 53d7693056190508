#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <thread>

#include "include/cef_app.h"
#include "include/wrapper/cef_closure_task.h"
#include "platform/runloop/run_loop.h"
#include "shell/main_message_loop_external_pump_mac.h"
#include "shell/main_message_loop_std.h"
#include "tests/support/engine_scope.h"

namespace {

using client::MainMessageLoop;
using client::MainMessageLoopExternalPump;
using client::MainMessageLoopExternalPumpMac;
using Pump = MainMessageLoopExternalPump;

// The pump's algorithm with the timer and the scheduling requests recorded.
class RecordingPump : public MainMessageLoopExternalPump {
 public:
  std::vector<int64_t> timers;
  std::vector<int64_t> requests;
  bool pending = false;

  int Run() override { return 0; }
  void Quit() override {}
  void OnScheduleMessagePumpWork(int64_t delay_ms) override { requests.push_back(delay_ms); }
  using MainMessageLoopExternalPump::OnScheduleWork;
  using MainMessageLoopExternalPump::OnTimerTimeout;

 protected:
  void SetTimer(int64_t delay_ms) override {
    timers.push_back(delay_ms);
    pending = true;
  }
  void KillTimer() override { pending = false; }
  bool IsTimerPending() override { return pending; }
};

TEST(ExternalPumpTest, TimersAreCappedAtThirtyThreeMilliseconds) {
  RecordingPump pump;
  pump.OnScheduleWork(500);
  pump.OnScheduleWork(10);
  EXPECT_EQ(pump.timers, (std::vector<int64_t>{33, 10}));
  EXPECT_TRUE(pump.requests.empty());
}

TEST(ExternalPumpTest, ThePlaceholderLeavesAPendingTimerAlone) {
  RecordingPump pump;
  pump.OnScheduleWork(10);
  pump.OnScheduleWork(Pump::kPlaceholderDelayMs);
  EXPECT_EQ(pump.timers, (std::vector<int64_t>{10}));
  EXPECT_TRUE(pump.pending);
  pump.OnTimerTimeout();  // work runs, then the framework is visited again later
  EXPECT_EQ(pump.requests, (std::vector<int64_t>{Pump::kPlaceholderDelayMs}));
  pump.OnScheduleWork(Pump::kPlaceholderDelayMs);
  EXPECT_EQ(pump.timers, (std::vector<int64_t>{10, 33}));
}

TEST(ExternalPumpTest, ImmediateWorkRunsASliceAndAsksToBeVisitedAgain) {
  RecordingPump pump;
  bool ran = false;
  platform::RunLoop::Main()->PostTask([&] { ran = true; });
  pump.OnScheduleWork(0);
  EXPECT_TRUE(ran);
  EXPECT_EQ(pump.requests, (std::vector<int64_t>{Pump::kPlaceholderDelayMs}));
}

TEST(ExternalPumpTest, ARequestFromInsideAWorkCallDoesNotRecurse) {
  RecordingPump pump;
  int depth = 0, max_depth = 0, runs = 0;
  platform::RunLoop::Main()->PostTask([&] {
    ++depth;
    ++runs;
    max_depth = std::max(max_depth, depth);
    pump.OnScheduleWork(0);
    --depth;
  });
  pump.OnScheduleWork(0);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(max_depth, 1);
  // The nested request only marks the re-entry (and keeps the framework
  // visited); the extra slice is asked for once the call has returned.
  EXPECT_EQ(pump.requests, (std::vector<int64_t>{Pump::kPlaceholderDelayMs, 0}));
}

TEST(ExternalPumpTest, OnlyAnExternalPumpIsRegisteredAsOne) {
  {
    client::MainMessageLoopStd loop;
    EXPECT_EQ(MainMessageLoop::Get(), &loop);
    EXPECT_EQ(Pump::Get(), nullptr);
  }
  EXPECT_EQ(MainMessageLoop::Get(), nullptr);
  {
    RecordingPump pump;
    EXPECT_EQ(Pump::Get(), &pump);
    EXPECT_EQ(MainMessageLoop::Get(), &pump);
  }
  EXPECT_EQ(Pump::Get(), nullptr);
}

// The platform form, on a run loop whose clock the test moves.
class PumpMacTest : public testing::Test {
 protected:
  platform::RunLoop::TimePoint now_{};
  platform::RunLoop owner_{[this] { return now_; }};
};

TEST_F(PumpMacTest, RequestsFromOtherThreadsBecomeTimersOnTheOwnerThread) {
  MainMessageLoopExternalPumpMac pump(&owner_);
  bool worked = false;
  platform::RunLoop::Main()->PostTask([&] { worked = true; });
  std::thread([&] { pump.OnScheduleMessagePumpWork(500); }).join();

  EXPECT_EQ(owner_.RunOnce(), 1);  // the request arrives, a 33 ms timer starts
  EXPECT_FALSE(worked);
  now_ += std::chrono::milliseconds(32);
  EXPECT_EQ(owner_.RunOnce(), 0);
  now_ += std::chrono::milliseconds(1);
  EXPECT_EQ(owner_.RunOnce(), 1);
  EXPECT_TRUE(worked);
}

TEST_F(PumpMacTest, DelaysBeyondThirtyTwoBitsAreClampedNotWrapped) {
  MainMessageLoopExternalPumpMac pump(&owner_);
  bool worked = false;
  platform::RunLoop::Main()->PostTask([&] { worked = true; });
  // 2^32 + 5 would wrap to 5 ms; 2^31 + 5 to a negative, immediate request.
  pump.OnScheduleMessagePumpWork((int64_t{1} << 31) + 5);
  owner_.RunOnce();
  EXPECT_FALSE(worked);
  now_ += std::chrono::milliseconds(33);
  owner_.RunOnce();
  EXPECT_TRUE(worked) << "clamped to the placeholder: the slice comes after at most 33 ms";
}

TEST_F(PumpMacTest, MessagesQueuedForADeletedPumpAreDropped) {
  auto pump = std::make_unique<MainMessageLoopExternalPumpMac>(&owner_);
  pump->OnScheduleMessagePumpWork(0);
  pump.reset();
  EXPECT_EQ(owner_.RunOnce(), 1);  // runs the stale message without touching the pump
}

// Once its run loop has stopped, the pump still lets the framework finish
// what it was doing: work queued behind the quit, work that queues more, and
// work coming back from the framework's other threads.
TEST(ExternalPumpDrainTest, WorkThatArrivesAfterTheQuitStillRuns) {
  auto ran = std::make_shared<std::vector<std::string>>();
  test_support::EngineScope engine;
  ASSERT_TRUE(engine.initialized());
  MainMessageLoopExternalPumpMac pump(platform::RunLoop::Main());
  platform::RunLoop::Main()->PostTask([&pump, ran] {
    pump.Quit();
    CefPostTask(TID_UI, base::Closure([ran] {
                  ran->push_back("queued");
                  CefPostTask(TID_UI, base::Closure([ran] { ran->push_back("queued by the queued"); }));
                }));
    CefPostTask(TID_IO, base::Closure([ran] {
                  CefPostTask(TID_UI, base::Closure([ran] { ran->push_back("back from the IO thread"); }));
                }));
  });
  EXPECT_EQ(pump.Run(), 0);
  EXPECT_THAT(*ran, testing::UnorderedElementsAre("queued", "queued by the queued", "back from the IO thread"));
}

}  // namespace
