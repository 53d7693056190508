// A timer on the main run loop. The run loop holds a scheduled timer until it
// is invalidated (a one-shot timer invalidates itself once it has fired).
#pragma once

#include <functional>

#include "include/base/cef_ref_counted.h"
#include "platform/runloop/run_loop.h"

namespace platform::desktop {

class Timer : public CefBaseRefCounted {
 public:
  using Action = std::function<void(Timer* timer)>;

  // Fires `action` every `interval` (or once); null when the main run loop
  // has shut down.
  static CefRefPtr<Timer> scheduledTimer(RunLoop::Duration interval, bool repeats, Action action);

  // Stops the timer for good and drops its action. Harmless when repeated.
  void invalidate();
  bool isValid() const { return valid_; }

 private:
  Timer(RunLoop::Duration interval, bool repeats, Action action);
  bool schedule();
  void fire();

  const RunLoop::Duration interval_;
  const bool repeats_;
  Action action_;
  bool valid_ = true;
  RunLoop::TimerId pending_ = 0;

  IMPLEMENT_REFCOUNTING(Timer);
};

}  // namespace platform::desktop
