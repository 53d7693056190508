#include "platform/runloop/run_loop.h"

#include <glib.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace platform {

struct RunLoop::Source {
  GSource base;
  RunLoop* loop;
};

namespace {

// A slice that handles the context's other events stops after this many
// rounds, so a source that is always ready cannot keep it going.
constexpr int kMaxEventRoundsPerSlice = 100;

}  // namespace

// GLib's source callbacks; they only reach into the loop.
struct RunLoopSourceFuncs {
  static RunLoop* LoopOf(GSource* source) { return reinterpret_cast<RunLoop::Source*>(source)->loop; }
  static gboolean Prepare(GSource* source, gint* timeout_ms) { return LoopOf(source)->SourceReady(timeout_ms); }
  static gboolean Check(GSource* source) {
    gint ignored;
    return LoopOf(source)->SourceReady(&ignored);
  }
  static gboolean Dispatch(GSource* source, GSourceFunc, gpointer) {
    LoopOf(source)->DispatchReadyTasks();
    return G_SOURCE_CONTINUE;
  }
};

namespace {

GSourceFuncs g_source_funcs = {RunLoopSourceFuncs::Prepare, RunLoopSourceFuncs::Check,
                               RunLoopSourceFuncs::Dispatch, nullptr, nullptr, nullptr};

// Milliseconds until `due`, rounded up so a poll never wakes early.
gint MillisecondsUntil(RunLoop::TimePoint due, RunLoop::TimePoint now) {
  if (due <= now)
    return 0;
  const auto wait = std::chrono::ceil<std::chrono::milliseconds>(due - now).count();
  return static_cast<gint>(std::min<long long>(wait, G_MAXINT));
}

}  // namespace

RunLoop::RunLoop(NowFunction now) : now_(std::move(now)), owner_(std::this_thread::get_id()) {}

RunLoop::~RunLoop() {
  if (source_) {
    g_source_destroy(source_);
    g_source_unref(source_);
  }
}

RunLoop* RunLoop::Main() {
  // Intentionally leaked: threads that are never joined may post until exit.
  static RunLoop* main_loop = [] {
    auto* loop = new RunLoop();
    loop->AttachTo(g_main_context_default());
    return loop;
  }();
  return main_loop;
}

void RunLoop::AttachTo(GMainContext* context) {
  context_ = context;
  source_ = g_source_new(&g_source_funcs, sizeof(Source));
  reinterpret_cast<Source*>(source_)->loop = this;
  g_source_set_name(source_, "tillora main tasks");
  // A modal dialog's loop runs inside one of our tasks and must still run
  // the tasks posted meanwhile.
  g_source_set_can_recurse(source_, TRUE);
  g_source_attach(source_, context);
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
  if (context_)
    g_main_context_wakeup(context_);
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
  if (context_)
    return RunContextOnce(max_wait);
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
  if (context_) {
    RunContextUntilQuit();
    return;
  }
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
  if (context_)
    g_main_context_wakeup(context_);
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
  if (context_)
    g_main_context_wakeup(context_);
  // The dropped tasks are destroyed here, outside the lock, since their
  // captures may post again.
}

bool RunLoop::IsShutDown() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return shut_down_;
}

// The main loop on GLib's context -------------------------------------------

bool RunLoop::SourceReady(int* timeout_ms) {
  std::lock_guard<std::mutex> lock(mutex_);
  const TimePoint now = Now();
  MoveDueTasksLocked(now);
  const bool ready = !ready_.empty();
  if (ready)
    *timeout_ms = 0;
  else
    *timeout_ms = delayed_.empty() ? -1 : MillisecondsUntil(delayed_.begin()->first, now);
  return ready && slices_ == 0;
}

void RunLoop::DispatchReadyTasks() {
  size_t budget;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    budget = ready_.size();
  }
  // One task at a time from the shared queue, so a loop nested in a task
  // goes on in posting order; tasks posted meanwhile wait for the next round,
  // letting the context's other events in between.
  for (; budget > 0; --budget) {
    Task task;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (ready_.empty() || slices_ > 0 || shut_down_)
        return;
      task = std::move(ready_.front());
      ready_.pop_front();
    }
    task();
    // Destroyed before the lock is taken again: its captures may post.
    task = nullptr;
    // A quit ends the round, so the innermost run returns before the next
    // task.
    std::lock_guard<std::mutex> lock(mutex_);
    if (quit_requests_ > 0)
      return;
  }
}

void RunLoop::RunContextUntilQuit() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ++run_depth_;
  }
  for (;;) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (quit_requests_ > 0) {
        --quit_requests_;
        break;
      }
      if (shut_down_)
        break;
    }
    g_main_context_iteration(context_, TRUE);
  }
  std::lock_guard<std::mutex> lock(mutex_);
  --run_depth_;
}

int RunLoop::RunContextOnce(Duration max_wait) {
  const TimePoint deadline = Now() + std::max(max_wait, Duration::zero());
  std::vector<Task> batch;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    ++slices_;
  }
  for (;;) {
    gint wait_ms;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      const TimePoint now = Now();
      MoveDueTasksLocked(now);
      if (!ready_.empty() || shut_down_ || now >= deadline)
        break;
      wait_ms = MillisecondsUntil(deadline, now);
    }
    // Handles the context's other events while waiting; the source's own
    // timeout wakes the poll when a delayed task falls due.
    GSource* timeout = g_timeout_source_new(static_cast<guint>(wait_ms));
    g_source_set_callback(timeout, [](gpointer) -> gboolean { return G_SOURCE_REMOVE; }, nullptr, nullptr);
    g_source_attach(timeout, context_);
    g_main_context_iteration(context_, TRUE);
    g_source_destroy(timeout);
    g_source_unref(timeout);
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    batch.assign(std::make_move_iterator(ready_.begin()), std::make_move_iterator(ready_.end()));
    ready_.clear();
    --slices_;
  }
  for (auto& task : batch)
    task();
  const int ran = static_cast<int>(batch.size());
  batch.clear();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ++slices_;
  }
  for (int round = 0; round < kMaxEventRoundsPerSlice && g_main_context_pending(context_); ++round)
    g_main_context_iteration(context_, FALSE);
  std::lock_guard<std::mutex> lock(mutex_);
  --slices_;
  return ran;
}

}  // namespace platform
