// A program run as a process of its own (NSTask): the executable at a path
// with an argument vector, no shell in between. It inherits the environment
// and the standard streams, no other descriptor.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "include/base/cef_ref_counted.h"

namespace platform::desktop {

class Task : public CefBaseRefCounted {
 public:
  Task(std::string launch_path, std::vector<std::string> arguments);

  // Starts the process; false when it cannot be started (or already was).
  // With `search_path` a launch path without a slash is looked up in PATH.
  bool launch(bool search_path = false);
  // 0 before the launch.
  pid_t processIdentifier() const { return pid_; }
  // Collects the process once it has ended.
  bool isRunning();
  void waitUntilExit();
  // The exit status; 128 + the signal number for a process a signal ended.
  int terminationStatus() const { return termination_status_; }

 private:
  void collect(int wait_status);

  const std::string launch_path_;
  const std::vector<std::string> arguments_;
  pid_t pid_ = 0;
  bool running_ = false;
  int termination_status_ = 0;

  IMPLEMENT_REFCOUNTING(Task);
};

}  // namespace platform::desktop
