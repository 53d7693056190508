/*
 * Runs tasks either on the main run loop or on a pool of worker threads that grows on demand. In
 * the pool, Async() and the workers share one lock-guarded deque, and a condition variable wakes
 * sleeping workers.
 */
#include "platform/dispatch/queue.h"

#include <utility>

#include "platform/runloop/run_loop.h"

namespace platform::dispatch {
namespace {

class MainThreadQueue : public Queue {
 public:
  void Async(Task task) override { RunLoop::Main()->PostTask(std::move(task)); }
};

}  // namespace

Queue* MainQueue() {
  static MainThreadQueue* queue = new MainThreadQueue();
  return queue;
}

Queue* GlobalQueue() {
  // Intentionally leaked: its workers run blocks until the process ends.
  static ConcurrentQueue* queue = new ConcurrentQueue();
  return queue;
}

ConcurrentQueue::ConcurrentQueue(size_t max_threads) : max_threads_(max_threads > 0 ? max_threads : 1) {}

ConcurrentQueue::~ConcurrentQueue() {
  std::vector<std::thread> threads;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    // The threads are joined without the lock, because the workers need it to drain the deque.
    threads.swap(threads_);
  }
  wake_.notify_all();
  for (std::thread& thread : threads)
    thread.join();
}

void ConcurrentQueue::Async(Task task) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_ || !task)
      return;
    tasks_.push_back(std::move(task));
    // With one idle worker and two queued tasks, 2 > 1 starts another thread, unless the limit is
    // reached.
    if (tasks_.size() > idle_ && threads_.size() < max_threads_)
      threads_.emplace_back([this] { WorkerLoop(); });
  }
  wake_.notify_one();
}

void ConcurrentQueue::WorkerLoop() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    ++idle_;
    wake_.wait(lock, [this] { return !tasks_.empty() || stopping_; });
    --idle_;
    // Waking to an empty deque means stopping_ is set, so queued tasks run before a worker exits.
    if (tasks_.empty())
      return;
    Task task = std::move(tasks_.front());
    tasks_.pop_front();
    lock.unlock();
    task();
    task = nullptr;  // its captures die outside the lock too
    lock.lock();
  }
}

}  // namespace platform::dispatch
