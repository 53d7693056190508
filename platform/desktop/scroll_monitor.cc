/*
 * Takes over GDK's event handler so that scroll events pass through the registered handlers before
 * GTK handles them. Dispatch works out each scroll event's phase once and keeps it in the shared
 * Watch, where ScrollPhaseOf finds it for as long as that event is being dispatched. Handlers can
 * be added earlier, but they hear nothing until WatchScrollGestures has run.
 */
#include "platform/desktop/scroll_monitor.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace platform::desktop {

struct ScrollWheelMonitor {
  ScrollWheelHandler handler;
};

namespace {

struct Watch {
  bool installed = false;
  bool gesture_running = false;
  // The scroll event being dispatched, and its phase.
  const GdkEvent* dispatching = nullptr;
  EventPhase phase = kEventPhaseNone;
  std::vector<std::unique_ptr<ScrollWheelMonitor>> monitors;
};

Watch& TheWatch() {
  static Watch watch;
  return watch;
}

bool IsSmooth(const GdkEvent* event) {
  return event->type == GDK_SCROLL && event->scroll.direction == GDK_SCROLL_SMOOTH;
}

EventPhase NextPhase(Watch& watch, const GdkEvent* event) {
  if (!IsSmooth(event))
    return kEventPhaseNone;
  if (gdk_event_is_scroll_stop_event(event)) {
    watch.gesture_running = false;
    return kEventPhaseEnded;
  }
  // Smooth steps s, s, stop, s give Began, Changed, Ended, Began. A wheel notch returned earlier
  // and leaves the running gesture as it was.
  const bool began = !watch.gesture_running;
  watch.gesture_running = true;
  return began ? kEventPhaseBegan : kEventPhaseChanged;
}

// Compares addresses without dereferencing `monitor`, which may already have been deleted.
bool StillMonitoring(const Watch& watch, const ScrollWheelMonitor* monitor) {
  return std::any_of(watch.monitors.begin(), watch.monitors.end(),
                     [monitor](const auto& kept) { return kept.get() == monitor; });
}

void Dispatch(GdkEvent* event, gpointer) {
  Watch& watch = TheWatch();
  if (event->type != GDK_SCROLL) {
    // This handler replaces GTK's own, so each event must be passed on here or widgets would get
    // none.
    gtk_main_do_event(event);
    return;
  }
  // A handler that runs a nested main loop can re-enter Dispatch; the outer event and phase are
  // put back at the end.
  const GdkEvent* outer = watch.dispatching;
  const EventPhase outer_phase = watch.phase;
  watch.dispatching = event;
  watch.phase = NextPhase(watch, event);
  // A handler may remove monitors, its own included: each is asked only
  // while it is still there, through a copy that outlives its removal.
  std::vector<ScrollWheelMonitor*> asked;
  for (const auto& monitor : watch.monitors)
    asked.push_back(monitor.get());
  for (ScrollWheelMonitor* monitor : asked) {
    if (StillMonitoring(watch, monitor)) {
      const ScrollWheelHandler handler = monitor->handler;
      handler(event);
    }
  }
  gtk_main_do_event(event);
  watch.dispatching = outer;
  watch.phase = outer_phase;
}

}  // namespace

void WatchScrollGestures() {
  Watch& watch = TheWatch();
  if (watch.installed)
    return;
  watch.installed = true;
  gdk_event_handler_set(Dispatch, nullptr, nullptr);
}

ScrollWheelMonitor* AddLocalMonitorForScrollWheel(ScrollWheelHandler handler) {
  Watch& watch = TheWatch();
  // Held by unique_ptr so that the returned address stays valid when the vector grows.
  watch.monitors.push_back(std::make_unique<ScrollWheelMonitor>(ScrollWheelMonitor{std::move(handler)}));
  return watch.monitors.back().get();
}

void RemoveMonitor(ScrollWheelMonitor* monitor) {
  auto& monitors = TheWatch().monitors;
  monitors.erase(std::remove_if(monitors.begin(), monitors.end(),
                                [monitor](const auto& kept) { return kept.get() == monitor; }),
                 monitors.end());
}

EventPhase ScrollPhaseOf(const GdkEvent* event) {
  const Watch& watch = TheWatch();
  // Reads the stored phase, as a second NextPhase call for the same event would turn Began into
  // Changed.
  if (event == watch.dispatching)
    return watch.phase;
  if (!IsSmooth(event))
    return kEventPhaseNone;
  return gdk_event_is_scroll_stop_event(event) ? kEventPhaseEnded : kEventPhaseChanged;
}

}  // namespace platform::desktop
