#pragma once

#include "include/base/cef_ref_counted.h"
#include "platform/runloop/run_loop.h"
#include "shell/main_message_loop_external_pump.h"

namespace client {

class MainMessageLoopExternalPumpMac : public MainMessageLoopExternalPump {
 public:
  // Drain passes after the run loop ends: the framework may still have work.
  static constexpr int kDrainPasses = 10;
  static constexpr auto kDrainSlice = std::chrono::milliseconds(1);
  static constexpr auto kDrainSleep = std::chrono::milliseconds(50);

  // `owner_loop` is the loop of the thread that creates the pump.
  explicit MainMessageLoopExternalPumpMac(platform::RunLoop* owner_loop);
  ~MainMessageLoopExternalPumpMac() override;

  int Run() override;
  void Quit() override;
  void OnScheduleMessagePumpWork(int64_t delay_ms) override;

 protected:
  void SetTimer(int64_t delay_ms) override;
  void KillTimer() override;
  bool IsTimerPending() override;

 private:
  class EventHandler;

  platform::RunLoop* const owner_loop_;
  platform::RunLoop::TimerId timer_ = 0;
  scoped_refptr<EventHandler> event_handler_;
};

}  // namespace client
