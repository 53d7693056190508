/*
 * Counts work under a mutex and wakes waiters at zero.
 */
#include "platform/dispatch/group.h"

namespace platform::dispatch {

void Group::Enter() {
  std::lock_guard<std::mutex> lock(mutex_);
  ++count_;
}

void Group::Leave() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (--count_ <= 0) {
    // An unmatched Leave() cannot leave the count negative, where Wait() would stick.
    count_ = 0;
    done_.notify_all();
  }
}

void Group::Wait() {
  std::unique_lock<std::mutex> lock(mutex_);
  done_.wait(lock, [this] { return count_ == 0; });
}

}  // namespace platform::dispatch
