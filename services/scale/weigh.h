// The delegate given to every port the scale tries: it turns the port's
// events into WeighDelegate calls.
#pragma once

#include <condition_variable>
#include <mutex>

#include "platform/serial/serial_port_delegate.h"
#include "services/scale/weigh_delegate.h"

class Weigh : public platform::serial::SerialPortDelegate {
 public:
  explicit Weigh(WeighDelegate* delegate);

  // No event is forwarded after this returns, and none is still running.
  // Not to be called from a forwarded event.
  void DetachDelegate();

  void SerialPortWasOpened(const std::shared_ptr<platform::serial::SerialPort>& port) override;
  void SerialPortDidReceiveData(const std::shared_ptr<platform::serial::SerialPort>& port,
                                const std::string& data) override;
  void SerialPortDidEncounterError(const std::shared_ptr<platform::serial::SerialPort>& port, int error) override;
  void SerialPortWasRemovedFromSystem(const std::shared_ptr<platform::serial::SerialPort>& port) override;
  void NothingReceiveData(const std::shared_ptr<platform::serial::SerialPort>& port) override;

 private:
  template <class Event>
  void Forward(Event event);

  std::mutex m_mutex;
  std::condition_variable m_idle;
  WeighDelegate* m_delegate;
  int m_forwarding = 0;
};
