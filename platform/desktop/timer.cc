/*
 * Runs an action through one-shot run-loop timers, each holding a reference to the Timer through
 * its closure. A repeating timer starts the next one after its action returns, so the time the
 * action takes adds to the interval.
 */
#include "platform/desktop/timer.h"

namespace platform::desktop {

Timer::Timer(RunLoop::Duration interval, bool repeats, Action action)
    : interval_(interval), repeats_(repeats), action_(std::move(action)) {}

CefRefPtr<Timer> Timer::scheduledTimer(RunLoop::Duration interval, bool repeats, Action action) {
  CefRefPtr<Timer> timer = new Timer(interval, repeats, std::move(action));
  return timer->schedule() ? timer : nullptr;
}

bool Timer::schedule() {
  CefRefPtr<Timer> self(this);
  pending_ = RunLoop::Main()->StartTimer([self] { self->fire(); }, interval_);
  return pending_ != 0;
}

void Timer::fire() {
  pending_ = 0;
  if (!valid_)
    return;
  // Keeps the timer alive for the checks after the action, whatever references the action drops.
  CefRefPtr<Timer> self(this);
  Action action = action_;  // The action may invalidate the timer.
  action(this);
  if (!valid_)
    return;
  if (!repeats_ || !schedule())
    invalidate();
}

void Timer::invalidate() {
  valid_ = false;
  action_ = nullptr;
  if (pending_ != 0)
    RunLoop::Main()->CancelTimer(pending_);
  pending_ = 0;
}

}  // namespace platform::desktop
