// A dispatch group: counts work in flight so that one can wait for all of it.
#pragma once

#include <condition_variable>
#include <mutex>

namespace platform::dispatch {

class Group {
 public:
  void Enter();
  void Leave();
  // Returns once every Enter() has been matched by a Leave().
  void Wait();

 private:
  std::mutex mutex_;
  std::condition_variable done_;
  int count_ = 0;
};

}  // namespace platform::dispatch
