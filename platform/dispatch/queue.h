// Dispatch queues: the main queue, which feeds the main run loop so that its
// blocks keep their order with everything else on the main thread, and
// concurrent queues whose blocks run on a pool of worker threads.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace platform::dispatch {

using Task = std::function<void()>;

class Queue {
 public:
  virtual ~Queue() = default;
  // Thread-safe; never runs the task before returning. A queue that can no
  // longer run tasks drops it.
  virtual void Async(Task task) = 0;
};

// The main thread's queue (the main run loop).
Queue* MainQueue();
// The process-wide concurrent queue of default priority; never freed.
Queue* GlobalQueue();

// Runs each task on a worker thread; a new worker is started whenever every
// worker is busy (a blocked task never holds up the others), up to
// `max_threads`.
class ConcurrentQueue : public Queue {
 public:
  explicit ConcurrentQueue(size_t max_threads = 64);
  // Runs what is already queued, then joins the workers.
  ~ConcurrentQueue() override;
  ConcurrentQueue(const ConcurrentQueue&) = delete;
  ConcurrentQueue& operator=(const ConcurrentQueue&) = delete;

  void Async(Task task) override;

 private:
  void WorkerLoop();

  const size_t max_threads_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Task> tasks_;
  std::vector<std::thread> threads_;
  size_t idle_ = 0;
  bool stopping_ = false;
};

}  // namespace platform::dispatch
