// The list of available serial ports, kept current: a device that appears is
// published once as a new port at the end of the list; a device that goes
// away leaves the list, and its port is closed and reports its removal. A
// port taken off the list by its user comes back only when its device is
// published again (unplugged, then plugged in).
#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/dispatch/group.h"
#include "platform/dispatch/timer_source.h"
#include "platform/serial/port_source.h"
#include "platform/serial/serial_port.h"

namespace platform::serial {

class SerialPortManager {
 public:
  static constexpr std::chrono::milliseconds kDefaultRescanPeriod{1000};

  // Lists the source once at once, then every `rescan_period` on the global
  // queue.
  explicit SerialPortManager(PortSource source, std::chrono::milliseconds rescan_period = kDefaultRescanPeriod);
  // Stops the rescans and waits for one in flight.
  ~SerialPortManager();
  SerialPortManager(const SerialPortManager&) = delete;
  SerialPortManager& operator=(const SerialPortManager&) = delete;

  // The process's manager over the system's devices; never freed.
  static SerialPortManager* SharedSerialPortManager();

  // Thread-safe snapshots and changes of the list.
  std::vector<std::shared_ptr<SerialPort>> AvailablePorts() const;
  void RemoveAvailablePort(const std::shared_ptr<SerialPort>& port);

 private:
  void Rescan();

  const PortSource source_;
  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<SerialPort>> available_;
  std::map<std::string, std::shared_ptr<SerialPort>> published_;  // by path, while present
  std::shared_ptr<dispatch::TimerSource> rescan_;
  dispatch::Group rescan_alive_;
};

}  // namespace platform::serial
