// Waiting in tests for something that other threads (or the main run loop)
// bring about.
#pragma once

#include <chrono>
#include <functional>

namespace test_support {

// Checks `done` every millisecond; false when it is still false after
// `timeout`.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(30));

// The same, running the main run loop's tasks (on the calling thread, which
// must own the loop) between the checks, for `turn` at most each time.
bool RunMainLoopUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds timeout = std::chrono::seconds(30),
                      std::chrono::milliseconds turn = std::chrono::milliseconds(1));

}  // namespace test_support
