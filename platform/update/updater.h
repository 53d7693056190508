// The software-update framework: the application's own updater. This
// desktop has no update feed, so a check only counts the request.
#pragma once

#include <atomic>

namespace platform::update {

class Updater {
 public:
  static Updater* sharedUpdater();

  // Looks for a newer version of the application. Any thread.
  void checkForUpdates(void* sender);
  int updateChecks() const { return update_checks_; }

 private:
  std::atomic<int> update_checks_{0};
};

}  // namespace platform::update
