#include "platform/desktop/display.h"

#include <gtk/gtk.h>

#include <clocale>

#include <atomic>

#include "platform/runloop/run_loop.h"

namespace platform::desktop {
namespace {

enum class State { kUnknown, kOpen, kNone };
std::atomic<State> g_state{State::kUnknown};

}  // namespace

bool HasDisplay() {
  const State state = g_state.load();
  if (state != State::kUnknown)
    return state == State::kOpen;
  // GTK belongs to the main thread: only it may open the display.
  if (!RunLoop::Main()->RunsTasksOnCurrentThread())
    return false;
  const bool opened = gtk_init_check(nullptr, nullptr);
  // GTK takes the user's locale; numbers the process writes (CSS, JSON,
  // the page's answers) keep the decimal point whatever it is.
  std::setlocale(LC_NUMERIC, "C");
  g_state = opened ? State::kOpen : State::kNone;
  return opened;
}

}  // namespace platform::desktop
