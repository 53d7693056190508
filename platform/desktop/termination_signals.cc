/*
 * Turns SIGTERM and SIGINT into a terminate call on the main thread. The signal handler only
 * writes a byte to a pipe; a detached thread blocks on the other end and posts one task for each
 * byte, so no application code runs in signal context.
 */
#include "platform/desktop/termination_signals.h"

#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <mutex>

#include "platform/desktop/application.h"
#include "platform/desktop/perform_on_main.h"

namespace platform::desktop {
namespace {

int g_signal_pipe[2] = {-1, -1};

// Async-signal-safe: one byte down the pipe, errno kept.
void OnTerminationSignal(int) {
  const int saved_errno = errno;
  const char byte = 1;
  (void)!write(g_signal_pipe[1], &byte, 1);
  errno = saved_errno;
}

void* CarrySignals(void*) {
  for (;;) {
    char byte;
    const ssize_t read_count = read(g_signal_pipe[0], &byte, 1);
    if (read_count < 0 && errno == EINTR)
      continue;
    if (read_count != 1)
      return nullptr;
    PerformOnMainThread([] { Application::sharedApplication()->terminate(nullptr); });
  }
}

}  // namespace

void ForwardTerminationSignals() {
  static std::once_flag once;
  std::call_once(once, [] {
    pthread_t carrier;
    // Handlers are installed only once both the pipe and its reader exist; if either fails, the
    // signals keep their earlier action.
    if (pipe2(g_signal_pipe, O_CLOEXEC) != 0 || pthread_create(&carrier, nullptr, CarrySignals, nullptr) != 0)
      return;
    pthread_detach(carrier);
    struct sigaction action = {};
    action.sa_handler = OnTerminationSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
  });
}

}  // namespace platform::desktop
