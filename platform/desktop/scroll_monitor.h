// Cocoa's local monitors of scroll-wheel events, and the phases of a scroll
// gesture. A touchpad's gesture goes on, and ends, wherever the pointer
// goes: its last steps may be dispatched to another window than the one it
// began in, and a view that must hear the end watches the application's
// scroll events while the gesture runs. GDK marks only a gesture's end;
// where one begins shows in the application's whole stream of scroll
// events, which is why the phase is kept here rather than in each view.
// Main thread.
#pragma once

#include <functional>

#include "platform/desktop/event.h"

typedef union _GdkEvent GdkEvent;

namespace platform::desktop {

struct ScrollWheelMonitor;
using ScrollWheelHandler = std::function<void(const GdkEvent*)>;

// Sees the application's events from now on, before they are dispatched;
// asked again, nothing changes.
void WatchScrollGestures();

// From now on `handler` gets each scroll event of the application before
// the window it is for does. It may remove its own monitor.
ScrollWheelMonitor* AddLocalMonitorForScrollWheel(ScrollWheelHandler handler);
void RemoveMonitor(ScrollWheelMonitor* monitor);

// The gesture's phase of a scroll event: began for the first smooth step
// after an end (or the first of all), changed for the next steps, ended for
// the end; none for a wheel's notch.
EventPhase ScrollPhaseOf(const GdkEvent* event);

}  // namespace platform::desktop
