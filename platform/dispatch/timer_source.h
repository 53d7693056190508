// Dispatch timer sources. As with every dispatch source:
// - a new source is suspended; nothing fires before its first Resume();
// - Suspend() and Resume() are counted, and it fires only at a count of 0;
// - a timer that comes due while its handler still runs, or while it is
//   suspended, fires once more afterwards, however many periods went by (no
//   backlog);
// - one source's handlers never overlap;
// - after Cancel() no handler starts again; the cancel handler is submitted
//   to the queue once no event handler of the source is running, and both
//   handlers (with what they hold) are then released.
// A source stays alive until it is cancelled.
#pragma once

#include <chrono>
#include <memory>

#include "platform/dispatch/queue.h"

namespace platform::dispatch {

class TimerService;

class TimerSource : public std::enable_shared_from_this<TimerSource> {
 public:
  using Clock = std::chrono::steady_clock;
  using Duration = Clock::duration;

  static std::shared_ptr<TimerSource> Create(Queue* queue);

  // First firing `start` from now, then every `interval` (at least 1 ns);
  // each firing may come up to `leeway` late, so that timers can share one
  // wake-up.
  void SetTimer(Duration start, Duration interval, Duration leeway);
  void SetEventHandler(Task handler);
  void SetCancelHandler(Task handler);

  void Suspend();
  // False (and nothing changes) when the source is not suspended.
  bool Resume();
  void Cancel();
  bool IsCancelled() const;

  explicit TimerSource(Queue* queue);  // use Create()

 private:
  friend class TimerService;

  // The service's lock is held by every *Locked function.
  void FireLocked(Clock::time_point now);
  void MaybeDispatchLocked();
  void RunHandler();
  // Takes the handlers out once the source is cancelled and idle, for the
  // caller to submit and release outside the lock.
  void TakeHandlersLocked(Task& cancel_handler, Task& event_handler);
  void Release(Task cancel_handler, Task event_handler);

  Queue* const queue_;
  Task event_handler_;
  Task cancel_handler_;
  Clock::time_point next_fire_;
  Duration interval_{};
  Duration leeway_{};
  int suspend_count_ = 1;
  bool armed_ = false;
  bool pending_ = false;
  bool running_ = false;
  bool cancelled_ = false;
};

}  // namespace platform::dispatch
