/*
 * Polls a port source on a timer and turns the differences between two scans into new ports and
 * removals. Two collections share mutex_: published_ remembers each path while its device is
 * present, and available_ is the list handed out. Rescan() updates both, whereas
 * RemoveAvailablePort() touches only available_. The timer's handlers hold a bare this, so the
 * destructor cancels the timer and then waits for the cancel handler.
 */
#include "platform/serial/serial_port_manager.h"

#include <algorithm>
#include <set>

namespace platform::serial {

SerialPortManager::SerialPortManager(PortSource source, std::chrono::milliseconds rescan_period)
    : source_(std::move(source)) {
  // Runs before the timer exists, so the list is already filled when the constructor returns.
  Rescan();
  rescan_alive_.Enter();
  rescan_ = dispatch::TimerSource::Create(dispatch::GlobalQueue());
  rescan_->SetEventHandler([this] { Rescan(); });
  rescan_->SetCancelHandler([this] { rescan_alive_.Leave(); });
  rescan_->SetTimer(rescan_period, rescan_period, rescan_period / 10);
  rescan_->Resume();
}

SerialPortManager::~SerialPortManager() {
  rescan_->Cancel();
  rescan_alive_.Wait();
}

SerialPortManager* SerialPortManager::SharedSerialPortManager() {
  static SerialPortManager* manager = new SerialPortManager([] { return SysfsSerialPorts(); });
  return manager;
}

std::vector<std::shared_ptr<SerialPort>> SerialPortManager::AvailablePorts() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return available_;
}

void SerialPortManager::RemoveAvailablePort(const std::shared_ptr<SerialPort>& port) {
  std::lock_guard<std::mutex> lock(mutex_);
  available_.erase(std::remove(available_.begin(), available_.end(), port), available_.end());
}

void SerialPortManager::Rescan() {
  const std::vector<PortInfo> present = source_ ? source_() : std::vector<PortInfo>();
  std::vector<std::shared_ptr<SerialPort>> gone;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    std::set<std::string> present_paths;
    for (const PortInfo& info : present) {
      present_paths.insert(info.path);
      // published_ is asked, not available_, so a port its user took off stays off while its
      // device is present.
      if (published_.count(info.path))
        continue;
      auto port = std::make_shared<SerialPort>(info.name, info.path);
      published_.emplace(info.path, port);
      available_.push_back(port);
    }
    for (auto it = published_.begin(); it != published_.end();) {
      if (present_paths.count(it->first)) {
        ++it;
        continue;
      }
      gone.push_back(it->second);
      available_.erase(std::remove(available_.begin(), available_.end(), it->second), available_.end());
      it = published_.erase(it);
    }
  }
  // Runs after the lock is released, because closing a port can wait for a poll in progress.
  for (const auto& port : gone)
    port->HandleRemovedFromSystem();
}

}  // namespace platform::serial
