/*
 * Queues the task on the main run loop and returns what PostTask reports.
 */
#include "platform/desktop/perform_on_main.h"

#include "platform/runloop/run_loop.h"

namespace platform::desktop {

bool PerformOnMainThread(std::function<void()> task) { return RunLoop::Main()->PostTask(std::move(task)); }

}  // namespace platform::desktop
