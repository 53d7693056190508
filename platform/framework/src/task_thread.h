#pragma once

#include <string>
#include <thread>

#include "platform/runloop/run_loop.h"

namespace cef_internal {

// A named framework thread running its own loop until destroyed.
class TaskThread {
 public:
  TaskThread();
  ~TaskThread();
  TaskThread(const TaskThread&) = delete;
  TaskThread& operator=(const TaskThread&) = delete;

  platform::RunLoop& loop() { return loop_; }

 private:
  platform::RunLoop loop_;
  std::thread thread_;
};

}  // namespace cef_internal
