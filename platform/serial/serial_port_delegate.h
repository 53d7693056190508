// What a serial port tells its delegate. Opened, data and removal events
// arrive on the main queue; an error arrives on the thread that met it, and
// NothingReceiveData on the thread that polled. Every event is optional.
#pragma once

#include <memory>
#include <string>

namespace platform::serial {

class SerialPort;

class SerialPortDelegate {
 public:
  virtual ~SerialPortDelegate() = default;

  virtual void SerialPortWasOpened(const std::shared_ptr<SerialPort>&) {}
  virtual void SerialPortDidReceiveData(const std::shared_ptr<SerialPort>&, const std::string&) {}
  // `error` is an errno value.
  virtual void SerialPortDidEncounterError(const std::shared_ptr<SerialPort>&, int) {}
  virtual void SerialPortWasRemovedFromSystem(const std::shared_ptr<SerialPort>&) {}
  // A poll waited in vain and closed the port.
  virtual void NothingReceiveData(const std::shared_ptr<SerialPort>&) {}
};

}  // namespace platform::serial
