/*
 * Fires timers from one shared thread, which runs no handlers itself but submits them to each
 * source's queue. A due source is marked pending and its deadline moves on; it is dispatched only
 * while resumed, idle and not cancelled. Resume() and the end of RunHandler() check the pending
 * mark again, which merges missed firings into one. A single mutex guards the state of all
 * sources, while handlers run and are destroyed outside it.
 */
#include "platform/dispatch/timer_source.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace platform::dispatch {

// The one thread that watches every armed timer's deadline. Its lock guards
// the scheduling state of all sources.
class TimerService {
 public:
  static TimerService& Get() {
    // Intentionally leaked, like the global queue: timers run until exit.
    static TimerService* service = new TimerService();
    return *service;
  }

  std::mutex& mutex() { return mutex_; }

  void ArmLocked(std::shared_ptr<TimerSource> source) {
    // Setting a timer again keeps its single entry in the list; the notification makes the loop
    // work out its wake-up time from the new deadline.
    if (!source->armed_) {
      source->armed_ = true;
      armed_.push_back(std::move(source));
    }
    wake_.notify_all();
  }

  // The caller still holds a reference, so the source is not destroyed here.
  void DisarmLocked(TimerSource* source) {
    source->armed_ = false;
    armed_.erase(std::remove_if(armed_.begin(), armed_.end(), [source](const auto& s) { return s.get() == source; }),
                 armed_.end());
  }

 private:
  TimerService() { std::thread([this] { Loop(); }).detach(); }

  void Loop() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      const TimerSource::Clock::time_point now = TimerSource::Clock::now();
      auto wake_at = TimerSource::Clock::time_point::max();
      for (const auto& source : armed_) {
        if (source->next_fire_ <= now)
          source->FireLocked(now);
        // Sleeps until the earliest moment at which some timer would exceed its leeway. With one
        // timer due at 100 with leeway 20 and another due at 110 with none, the thread wakes at
        // 110 and fires both.
        wake_at = std::min(wake_at, source->next_fire_ + source->leeway_);
      }
      if (wake_at == TimerSource::Clock::time_point::max())
        wake_.wait(lock);
      else
        wake_.wait_until(lock, wake_at);
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<std::shared_ptr<TimerSource>> armed_;
};

std::shared_ptr<TimerSource> TimerSource::Create(Queue* queue) { return std::make_shared<TimerSource>(queue); }

TimerSource::TimerSource(Queue* queue) : queue_(queue) {}

void TimerSource::SetTimer(Duration start, Duration interval, Duration leeway) {
  TimerService& service = TimerService::Get();
  std::lock_guard<std::mutex> lock(service.mutex());
  if (cancelled_)
    return;
  next_fire_ = Clock::now() + std::max(start, Duration::zero());
  // FireLocked() divides by the interval, so it must never be zero.
  interval_ = std::max(interval, Duration(1));
  leeway_ = std::max(leeway, Duration::zero());
  // A firing still owed from the previous schedule is dropped.
  pending_ = false;
  service.ArmLocked(shared_from_this());
}

void TimerSource::SetEventHandler(Task handler) {
  Task previous;
  std::lock_guard<std::mutex> lock(TimerService::Get().mutex());
  if (!cancelled_) {
    previous = std::move(event_handler_);
    event_handler_ = std::move(handler);
  }
  // `previous` and a refused `handler` die after the lock is released (they
  // are declared before it).
}

void TimerSource::SetCancelHandler(Task handler) {
  std::lock_guard<std::mutex> lock(TimerService::Get().mutex());
  // The swap leaves the old handler in the parameter, which is destroyed after the lock is
  // released.
  if (!cancelled_)
    cancel_handler_.swap(handler);
}

void TimerSource::Suspend() {
  std::lock_guard<std::mutex> lock(TimerService::Get().mutex());
  ++suspend_count_;
}

bool TimerSource::Resume() {
  std::lock_guard<std::mutex> lock(TimerService::Get().mutex());
  if (suspend_count_ == 0)
    return false;
  --suspend_count_;
  MaybeDispatchLocked();
  return true;
}

void TimerSource::Cancel() {
  Task cancel_handler, event_handler;
  {
    TimerService& service = TimerService::Get();
    std::lock_guard<std::mutex> lock(service.mutex());
    if (cancelled_)
      return;
    cancelled_ = true;
    service.DisarmLocked(this);
    // While a handler is in flight, RunHandler() takes the handlers out instead, once it has
    // finished.
    if (!running_)
      TakeHandlersLocked(cancel_handler, event_handler);
  }
  Release(std::move(cancel_handler), std::move(event_handler));
}

bool TimerSource::IsCancelled() const {
  std::lock_guard<std::mutex> lock(TimerService::Get().mutex());
  return cancelled_;
}

void TimerSource::FireLocked(Clock::time_point now) {
  pending_ = true;
  // Skips the periods already gone by. If the deadline was 25 ticks ago and the interval is 10,
  // missed is 3 and the next deadline lies 5 ticks ahead.
  const auto missed = (now - next_fire_) / interval_ + 1;
  next_fire_ += missed * interval_;
  MaybeDispatchLocked();
}

void TimerSource::MaybeDispatchLocked() {
  if (!pending_ || suspend_count_ > 0 || running_ || cancelled_)
    return;
  pending_ = false;
  running_ = true;
  // The captured reference keeps the source alive until the handler has run, even if Cancel()
  // removes it from the service meanwhile.
  queue_->Async([self = shared_from_this()] { self->RunHandler(); });
}

void TimerSource::RunHandler() {
  Task handler;
  {
    std::lock_guard<std::mutex> lock(TimerService::Get().mutex());
    // Works on a copy, so the handler can itself replace the event handler or cancel the source
    // while running.
    if (!cancelled_)
      handler = event_handler_;
  }
  if (handler)
    handler();
  handler = nullptr;
  Task cancel_handler, event_handler;
  {
    std::lock_guard<std::mutex> lock(TimerService::Get().mutex());
    running_ = false;
    if (cancelled_)
      TakeHandlersLocked(cancel_handler, event_handler);
    else
      MaybeDispatchLocked();
  }
  Release(std::move(cancel_handler), std::move(event_handler));
}

void TimerSource::TakeHandlersLocked(Task& cancel_handler, Task& event_handler) {
  cancel_handler = std::move(cancel_handler_);
  event_handler = std::move(event_handler_);
  // A moved-from std::function has an unspecified value, so both are emptied explicitly.
  cancel_handler_ = nullptr;
  event_handler_ = nullptr;
}

void TimerSource::Release(Task cancel_handler, Task event_handler) {
  // What the event handler holds is released before the cancel handler is submitted.
  event_handler = nullptr;
  if (cancel_handler)
    queue_->Async(std::move(cancel_handler));
}

}  // namespace platform::dispatch
