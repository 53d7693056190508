// The connection to the user's display (X11 or Wayland, through GTK 3). It is
// opened on first need from the main thread. Without a display (neither
// DISPLAY nor WAYLAND_DISPLAY, or a server that refuses the connection) the
// desktop still works inside the process: it has no screen, windows and views
// are not shown anywhere and alerts only go to standard error.
#pragma once

namespace platform::desktop {

// True when the display is open. Opens it on the first call from the main
// thread; any other thread only learns whether it is open already.
bool HasDisplay();

}  // namespace platform::desktop
