// The serial devices present, as a test plugs and unplugs them; its Get() is
// the port source of a SerialPortManager.
#pragma once

#include <mutex>
#include <vector>

#include "platform/serial/port_source.h"

namespace serial_test {

class DeviceList {
 public:
  void Set(std::vector<platform::serial::PortInfo> ports) {
    std::lock_guard<std::mutex> lock(mutex_);
    ports_ = std::move(ports);
  }
  std::vector<platform::serial::PortInfo> Get() {
    std::lock_guard<std::mutex> lock(mutex_);
    return ports_;
  }

 private:
  std::mutex mutex_;
  std::vector<platform::serial::PortInfo> ports_;
};

}  // namespace serial_test
