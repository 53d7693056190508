#include "shell/main_message_loop_external_pump_mac.h"

#include <climits>
#include <mutex>
#include <thread>

#include "include/cef_app.h"

namespace client {

// Receives scheduling and timer messages on the owner thread. Messages may
// still be queued when the pump goes away, so the pump detaches itself and
// late messages find no pump.
class MainMessageLoopExternalPumpMac::EventHandler : public CefBaseRefCounted {
 public:
  explicit EventHandler(MainMessageLoopExternalPumpMac* pump) : pump_(pump) {}

  void Detach() { pump_ = nullptr; }

  void ScheduleWork(int delay_ms) {
    if (pump_)
      pump_->OnScheduleWork(delay_ms);
  }

  void TimerTimeout() {
    if (pump_)
      pump_->OnTimerTimeout();
  }

 private:
  MainMessageLoopExternalPumpMac* pump_;  // Owner thread only.

  IMPLEMENT_REFCOUNTING(EventHandler);
};

std::unique_ptr<MainMessageLoopExternalPump> MainMessageLoopExternalPump::Create() {
  return std::make_unique<MainMessageLoopExternalPumpMac>(platform::RunLoop::Main());
}

MainMessageLoopExternalPumpMac::MainMessageLoopExternalPumpMac(platform::RunLoop* owner_loop)
    : owner_loop_(owner_loop), event_handler_(new EventHandler(this)) {}

MainMessageLoopExternalPumpMac::~MainMessageLoopExternalPumpMac() {
  KillTimer();
  event_handler_->Detach();
}

int MainMessageLoopExternalPumpMac::Run() {
  owner_loop_->Run();
  KillTimer();
  for (int pass = 0; pass < kDrainPasses; ++pass) {
    owner_loop_->RunOnce(kDrainSlice);
    CefDoMessageLoopWork();
    std::this_thread::sleep_for(kDrainSleep);
  }
  return 0;
}

void MainMessageLoopExternalPumpMac::Quit() { owner_loop_->Quit(); }

void MainMessageLoopExternalPumpMac::OnScheduleMessagePumpWork(int64_t delay_ms) {
  // The request travels as a 32-bit int; larger delays are clamped rather
  // than wrapped, so a far-off request never turns into an immediate one.
  const int delay = delay_ms > INT_MAX ? INT_MAX : delay_ms < INT_MIN ? INT_MIN : static_cast<int>(delay_ms);
  scoped_refptr<EventHandler> handler = event_handler_;
  owner_loop_->PostTask([handler, delay] { handler->ScheduleWork(delay); });
}

void MainMessageLoopExternalPumpMac::SetTimer(int64_t delay_ms) {
  scoped_refptr<EventHandler> handler = event_handler_;
  timer_ = owner_loop_->StartTimer([handler] { handler->TimerTimeout(); }, std::chrono::milliseconds(delay_ms));
}

void MainMessageLoopExternalPumpMac::KillTimer() {
  if (timer_ == 0)
    return;
  owner_loop_->CancelTimer(timer_);
  timer_ = 0;
}

// A fired timer stays "pending" until its handler kills it, as the handler
// always does first.
bool MainMessageLoopExternalPumpMac::IsTimerPending() { return timer_ != 0; }

}  // namespace client
