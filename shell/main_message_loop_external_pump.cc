/*
 * Turns requests for framework work into an immediate slice or a timer. OnScheduleWork and
 * OnTimerTimeout both lead to DoWork, which runs one slice and then asks for the next through
 * OnScheduleMessagePumpWork, so the cycle keeps itself going.
 */
#include "shell/main_message_loop_external_pump.h"

#include <algorithm>
#include <atomic>

#include "include/cef_app.h"

namespace client {
namespace {

std::atomic<MainMessageLoopExternalPump*> g_external_message_pump{nullptr};

}  // namespace

MainMessageLoopExternalPump::MainMessageLoopExternalPump() {
  g_external_message_pump.store(this, std::memory_order_release);
}

MainMessageLoopExternalPump::~MainMessageLoopExternalPump() {
  g_external_message_pump.store(nullptr, std::memory_order_release);
}

MainMessageLoopExternalPump* MainMessageLoopExternalPump::Get() {
  return g_external_message_pump.load(std::memory_order_acquire);
}

void MainMessageLoopExternalPump::OnScheduleWork(int64_t delay_ms) {
  if (delay_ms == kPlaceholderDelayMs && IsTimerPending())
    return;
  // A new request replaces the pending timer, so at most one is set.
  KillTimer();
  if (delay_ms > 0) {
    // 1000 / 30 is 33 in integer arithmetic: a request for 500 ms fires after 33, one for 10 ms
    // after 10.
    SetTimer(std::min(delay_ms, kMaxTimerDelayMs));
    return;
  }
  DoWork();
}

void MainMessageLoopExternalPump::OnTimerTimeout() {
  // Must come before DoWork, which would otherwise see a pending timer and ask for no further
  // slice.
  KillTimer();
  DoWork();
}

void MainMessageLoopExternalPump::DoWork() {
  if (is_active_) {
    // Asked for from inside a framework work call: never recurse into it;
    // the slice is repeated once the call returns.
    reentrancy_detected_ = true;
  } else {
    is_active_ = true;
    reentrancy_detected_ = false;
    CefDoMessageLoopWork();
    is_active_ = false;
    if (reentrancy_detected_) {
      OnScheduleMessagePumpWork(0);
      return;
    }
  }
  if (!IsTimerPending())
    OnScheduleMessagePumpWork(kPlaceholderDelayMs);
}

}  // namespace client
