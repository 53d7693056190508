#pragma once

namespace platform::desktop {

// From now on SIGTERM and SIGINT do not end the process: each one reaches
// the shared application as terminate: (with no sender) on the main thread,
// as the menu's quit item would. A thread of its own, kept for the life of
// the process, carries them over. Repeated calls do nothing more.
void ForwardTerminationSignals();

}  // namespace platform::desktop
