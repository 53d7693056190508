/*
 * Runs a loop on its own thread, bound before the constructor returns and shut down before the
 * destructor joins.
 */
#include "platform/framework/src/task_thread.h"

#include <future>

namespace cef_internal {

TaskThread::TaskThread() {
  std::promise<void> bound;
  std::future<void> ready = bound.get_future();
  thread_ = std::thread([this, &bound] {
    loop_.BindToCurrentThread();
    bound.set_value();
    loop_.Run();
  });
  ready.wait();
}

TaskThread::~TaskThread() {
  loop_.Shutdown();
  thread_.join();
}

}  // namespace cef_internal
