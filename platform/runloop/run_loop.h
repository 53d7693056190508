// The run loop of one thread: a FIFO task queue with delayed tasks and timers.
//
// The process's main run loop (RunLoop::Main()) is the one queue that every
// "run on the main thread" road feeds: framework UI tasks, perform-on-main,
// timers and the main dispatch queue. Its tasks run from a source of GLib's
// default main context, so they keep one order with the toolkit's events and
// the browser engine's own sources, and a toolkit loop nested in a task (a
// modal dialog) still runs them. It is never freed, so a thread that posts
// after the loop has shut down gets false back instead of touching freed
// memory. Other threads (the framework's IO and FILE threads) own plain
// RunLoop objects that wait on a condition variable.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

typedef struct _GMainContext GMainContext;
typedef struct _GSource GSource;

namespace platform {

struct RunLoopSourceFuncs;

class RunLoop {
 public:
  using Clock = std::chrono::steady_clock;
  using TimePoint = Clock::time_point;
  using Duration = Clock::duration;
  using Task = std::function<void()>;
  using NowFunction = std::function<TimePoint()>;
  using TimerId = std::uint64_t;

  // `now` lets tests drive time by hand; by default the steady clock is used.
  explicit RunLoop(NowFunction now = nullptr);
  ~RunLoop();
  RunLoop(const RunLoop&) = delete;
  RunLoop& operator=(const RunLoop&) = delete;

  // The process-wide loop of the main thread.
  static RunLoop* Main();

  // Makes the calling thread the owner: the only thread that runs its tasks.
  void BindToCurrentThread();
  bool RunsTasksOnCurrentThread() const;

  // Thread-safe. False once the loop has shut down; the task is dropped then.
  bool PostTask(Task task);
  bool PostDelayedTask(Task task, Duration delay);

  // A one-shot timer that can be cancelled before it fires. Returns 0 when
  // the loop has shut down.
  TimerId StartTimer(Task task, Duration delay);
  // True when the timer was still pending.
  bool CancelTimer(TimerId id);
  bool IsTimerPending(TimerId id) const;

  // Runs tasks until Quit(). Nested calls are allowed; Quit() ends the
  // innermost one.
  void Run();
  void Quit();

  // Runs the tasks that are due now, waiting at most `max_wait` for the first
  // one; returns the number of tasks run. Tasks posted while the slice runs
  // wait for the next slice, so a slice always ends. The main loop's slice
  // also handles the main context's other pending events (input, engine
  // work), during the wait and once after the tasks.
  int RunOnce(Duration max_wait = Duration::zero());

  // Drops every pending task; posting fails from now on.
  void Shutdown();
  bool IsShutDown() const;

 private:
  struct Delayed {
    Task task;
    TimerId id;
  };
  struct Source;
  friend struct RunLoopSourceFuncs;

  // Makes the loop's tasks run from a source of `context`.
  void AttachTo(GMainContext* context);
  // The source's callbacks. Lock not held.
  bool SourceReady(int* timeout_ms);
  void DispatchReadyTasks();
  void RunContextUntilQuit();
  int RunContextOnce(Duration max_wait);

  TimePoint Now() const;
  bool Enqueue(Task task, TimePoint due, TimerId id);
  void MoveDueTasksLocked(TimePoint now);
  // Waits until a task is ready, the deadline passes or the loop is told to
  // stop; the lock is held on return.
  void WaitLocked(std::unique_lock<std::mutex>& lock, TimePoint deadline, bool until_quit);

  NowFunction now_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Task> ready_;
  std::multimap<TimePoint, Delayed> delayed_;
  std::thread::id owner_;
  TimerId next_timer_id_ = 1;
  int run_depth_ = 0;
  int quit_requests_ = 0;
  bool shut_down_ = false;
  // Main loop only; set once before any other thread can see the loop.
  GMainContext* context_ = nullptr;
  GSource* source_ = nullptr;
  // While a slice of RunOnce runs the context, the source holds its tasks
  // back for the slice to run itself.
  int slices_ = 0;
};

}  // namespace platform
