#pragma once

#include <chrono>
#include <functional>

namespace test_support {

// Runs the UI thread's tasks until `done` holds; false when `timeout` passed
// first. Call on the thread that initialised the framework.
bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(10));

}  // namespace test_support
