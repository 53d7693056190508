// The weigh scale: finds the serial port a scale answers on without any
// configuration, asks it for a weight once a period and hands the text of
// every answer to the page as RecevieWeigh('<text>').
//
// Threads: the three timers run on the global queue, the port's opened, data
// and removal events on the main queue, a silence on the poll timer's
// thread and errors on the thread that met them; every field is guarded by
// the manager's (recursive) lock, which is never held while a poll waits.
#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/dispatch/group.h"
#include "platform/dispatch/timer_source.h"
#include "platform/serial/serial_port_manager.h"
#include "services/scale/weigh.h"
#include "services/scale/weigh_delegate.h"

// The scale's time constants; tests shorten them.
struct WeighTimings {
  std::chrono::microseconds probe_period = std::chrono::seconds(1);
  std::chrono::microseconds request_period = std::chrono::seconds(1);
  std::chrono::microseconds poll_period = std::chrono::milliseconds(100);
  // A port that stays silent this long is closed and dropped.
  std::chrono::microseconds silence = std::chrono::seconds(2) + std::chrono::microseconds(100);
};

class WeighManager : public WeighDelegate {
 public:
  using Timings = WeighTimings;

  // The scale request: the letter P.
  static constexpr char ScaleRequestByte = 0x50;

  // The process's scale over the system's serial ports, made and started by
  // the first call; only the first call's browser receives weights.
  static WeighManager* shareInstance(int browser_id);

  // Starts probing the ports of `ports` at once.
  explicit WeighManager(platform::serial::SerialPortManager* ports, Timings timings = Timings());
  // Stops the timers, closes the port in use and waits until no handler
  // runs any more.
  ~WeighManager() override;
  WeighManager(const WeighManager&) = delete;
  WeighManager& operator=(const WeighManager&) = delete;

  int ibrowerid() const;
  void setIbrowerid(int browser_id);

  void WeighOpened(const std::string& port_name) override;
  void WeighSuccess(const std::optional<std::string>& text) override;
  void WeighFailed() override;
  void WeighDimissOpen(const std::string& port_name) override;
  void WeighNothing(const std::string& port_name) override;

 private:
  using Port = std::shared_ptr<platform::serial::SerialPort>;

  std::shared_ptr<platform::dispatch::TimerSource> StartTimer(std::chrono::microseconds period,
                                                              std::chrono::microseconds leeway,
                                                              platform::dispatch::Task handler);
  void StartCheck();
  void CheckTick();
  void CheckPort(const Port& port);
  void PollTick();
  void sendOnce();
  void StartRecevice();
  void StartRecevicing();
  void StartSending();
  void StopSending();
  void RemovePort(const std::string& port_name);
  // Under the lock: the port of that name is being tried or used, and has
  // had no outcome yet.
  bool IsTrying(const std::string& port_name) const;
  // Closes the port that was tried or used and stops listening to it, so
  // that none of its late events reaches the manager.
  void ReleaseCurrentPort();

  mutable std::recursive_mutex m_lock;
  platform::serial::SerialPortManager* const m_ports;
  const Timings m_timings;
  platform::dispatch::Group m_timersAlive;  // one count per timer not yet finished
  bool m_stopping = false;

  int index = -1;
  std::shared_ptr<Weigh> _weigh;
  bool _bCheckSuspend = false;
  int _status = 0;
  int _ibrowerid = 0;
  std::shared_ptr<platform::dispatch::TimerSource> _checkTimer;
  std::shared_ptr<platform::dispatch::TimerSource> _sendTimer;
  std::shared_ptr<platform::dispatch::TimerSource> _receviceTimer;
  Port _curPort;

  static WeighManager* m_pInstance;
};
