/*
 * Polls a condition against a steady-clock deadline, which changes to the system time do not move,
 * and either sleeps or runs the main loop between checks.
 */
#include "tests/support/wait_until.h"

#include <thread>

#include "platform/runloop/run_loop.h"

namespace test_support {

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline)
      return false;
    // This blocks the calling thread, so a condition that depends on tasks of this thread's own
    // loop needs RunMainLoopUntil instead.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

bool RunMainLoopUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout,
                      std::chrono::milliseconds turn) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline)
      return false;
    platform::RunLoop::Main()->RunOnce(turn);
  }
  return true;
}

}  // namespace test_support
