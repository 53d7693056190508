/*
 * Runs the main loop in turns of 5 ms until a condition holds, testing it before the deadline, so
 * one already true succeeds even with a zero timeout.
 */
#include "tests/support/ui_loop.h"

#include "platform/runloop/run_loop.h"

namespace test_support {

bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline)
      return false;
    platform::RunLoop::Main()->RunOnce(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace test_support
