#include "platform/runloop/run_loop.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace platform {

RunLoop::RunLoop(NowFunction now) : now_(std::move(now)), owner_(std::this_thread::get_id()) {}

RunLoop::~RunLoop() = default;

RunLoop* RunLoop::Main() {
  // Intentionally leaked: threads that are never joined may post until exit.
  static RunLoop* main_loop = new RunLoop();
  return main_loop;
}

void RunLoop::BindToCurrentThread() {
  std::lock_guard<std::mutex> lock(mutex_);
  owner_ = std::this_thread::get_id();
}

bool RunLoop::RunsTasksOnCurrentThread() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return owner_ == std::this_thread::get_id();
}

RunLoop::TimePoint RunLoop::Now() const { return now_ ? now_() : Clock::now(); }

bool RunLoop::Enqueue(Task task, TimePoint due, TimerId id) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (shut_down_)
      return false;
    if (id == 0)
      ready_.push_back(std::move(task));
    else
      delayed_.emplace(due, Delayed{std::move(task), id});
  }
  wake_.notify_all();
  return true;
}

bool RunLoop::PostTask(Task task) { return Enqueue(std::move(task), TimePoint(), 0); }

bool RunLoop::PostDelayedTask(Task task, Duration delay) {
  if (delay <= Duration::zero())
    return PostTask(std::move(task));
  return StartTimer(std::move(task), delay) != 0;
}

RunLoop::TimerId RunLoop::StartTimer(Task task, Duration delay) {
  TimerId id;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    id = next_timer_id_++;
  }
  return Enqueue(std::move(task), Now() + std::max(delay, Duration::zero()), id) ? id : 0;
}

bool RunLoop::CancelTimer(TimerId id) {
  Task cancelled;  // Destroyed after the lock is released, as in Run().
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto it = delayed_.begin(); it != delayed_.end(); ++it) {
    if (it->second.id == id) {
      cancelled = std::move(it->second.task);
      delayed_.erase(it);
      return true;
    }
  }
  return false;
}

bool RunLoop::IsTimerPending(TimerId id) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::any_of(delayed_.begin(), delayed_.end(),
                     [id](const auto& entry) { return entry.second.id == id; });
}

void RunLoop::MoveDueTasksLocked(TimePoint now) {
  while (!delayed_.empty() && delayed_.begin()->first <= now) {
    ready_.push_back(std::move(delayed_.begin()->second.task));
    delayed_.erase(delayed_.begin());
  }
}

void RunLoop::WaitLocked(std::unique_lock<std::mutex>& lock, TimePoint deadline, bool until_quit) {
  for (;;) {
    MoveDueTasksLocked(Now());
    if (!ready_.empty() || shut_down_ || (until_quit && quit_requests_ > 0))
      return;
    TimePoint wake_at = deadline;
    if (!delayed_.empty())
      wake_at = std::min(wake_at, delayed_.begin()->first);
    if (Now() >= deadline && !until_quit)
      return;
    if (now_) {
      // With an injected clock time only moves when the test moves it, so
      // poll briefly instead of sleeping until a steady-clock instant.
      wake_.wait_for(lock, std::chrono::milliseconds(1));
    } else if (wake_at == TimePoint::max()) {
      wake_.wait(lock);
    } else {
      wake_.wait_until(lock, wake_at);
    }
  }
}

int RunLoop::RunOnce(Duration max_wait) {
  std::vector<Task> batch;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    const TimePoint now = Now();
    WaitLocked(lock, max_wait > Duration::zero() ? now + max_wait : now, false);
    batch.assign(std::make_move_iterator(ready_.begin()), std::make_move_iterator(ready_.end()));
    ready_.clear();
  }
  for (auto& task : batch)
    task();
  return static_cast<int>(batch.size());
}

void RunLoop::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  ++run_depth_;
  for (;;) {
    WaitLocked(lock, TimePoint::max(), true);
    if (quit_requests_ > 0) {
      --quit_requests_;
      break;
    }
    if (shut_down_)
      break;
    Task task = std::move(ready_.front());
    ready_.pop_front();
    lock.unlock();
    task();
    // The task's captures go before the lock is taken again, since their
    // destructors may post or cancel timers.
    task = nullptr;
    lock.lock();
  }
  --run_depth_;
}

void RunLoop::Quit() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (run_depth_ == 0)
      return;
    ++quit_requests_;
  }
  wake_.notify_all();
}

void RunLoop::Shutdown() {
  std::deque<Task> ready;
  std::multimap<TimePoint, Delayed> delayed;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    shut_down_ = true;
    ready.swap(ready_);
    delayed.swap(delayed_);
  }
  wake_.notify_all();
  // The dropped tasks are destroyed here, outside the lock, since their
  // captures may post again.
}

bool RunLoop::IsShutDown() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return shut_down_;
}

}  // namespace platform
