#pragma once

namespace client {

// The set of root windows of the process; quits the main loop when the last
// one is gone.
class RootWindowManager {
 public:
  explicit RootWindowManager(bool terminate_when_all_windows_closed);
  ~RootWindowManager();
  RootWindowManager(const RootWindowManager&) = delete;
  RootWindowManager& operator=(const RootWindowManager&) = delete;

 private:
  const bool terminate_when_all_windows_closed_;
};

}  // namespace client
