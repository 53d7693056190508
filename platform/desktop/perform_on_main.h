#pragma once

#include <functional>

namespace platform::desktop {

// Runs `task` on the main thread's run loop after the work queued before it,
// without waiting (performSelectorOnMainThread, waitUntilDone NO). False, and
// the task dropped, once the run loop has shut down.
bool PerformOnMainThread(std::function<void()> task);

}  // namespace platform::desktop
