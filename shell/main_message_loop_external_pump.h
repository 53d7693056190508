// The loop used with "external-message-pump": the desktop's own run loop
// runs, and the framework's work is done in slices it asks for through
// OnScheduleMessagePumpWork.
#pragma once

#include <cstdint>
#include <memory>

#include "shell/main_message_loop_std.h"

namespace client {

class MainMessageLoopExternalPump : public MainMessageLoopStd {
 public:
  // A slice at the latest interval: a pending timer already guarantees one.
  static constexpr int64_t kPlaceholderDelayMs = 2147483647;
  // No timer is set longer than this, so the framework is visited at least
  // 30 times a second.
  static constexpr int64_t kMaxTimerDelayMs = 1000 / 30;

  // The external pump, or null while the standard loop is in use.
  static MainMessageLoopExternalPump* Get();
  static std::unique_ptr<MainMessageLoopExternalPump> Create();

  ~MainMessageLoopExternalPump() override;

  // Any thread.
  virtual void OnScheduleMessagePumpWork(int64_t delay_ms) = 0;

 protected:
  MainMessageLoopExternalPump();

  // Main thread.
  void OnScheduleWork(int64_t delay_ms);
  void OnTimerTimeout();

  virtual void SetTimer(int64_t delay_ms) = 0;
  virtual void KillTimer() = 0;
  virtual bool IsTimerPending() = 0;

 private:
  void DoWork();

  bool is_active_ = false;
  bool reentrancy_detected_ = false;
};

}  // namespace client
