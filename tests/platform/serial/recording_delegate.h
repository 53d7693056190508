// A port delegate that records its events and whether each came on the main
// thread.
#pragma once

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/serial/serial_port.h"

namespace serial_test {

// Events may be added on one thread and read on another, so the list is guarded by a mutex.
class RecordingDelegate : public platform::serial::SerialPortDelegate {
 public:
  struct Event {
    std::string what;  // "opened", "data:<bytes>", "error", "removed", "nothing"
    bool on_main_thread;
  };

  // Takes the constructing thread as the main thread, so the delegate has to be created there.
  RecordingDelegate() : main_thread_(std::this_thread::get_id()) {}

  void SerialPortWasOpened(const std::shared_ptr<platform::serial::SerialPort>&) override { Add("opened"); }
  void SerialPortDidReceiveData(const std::shared_ptr<platform::serial::SerialPort>&, const std::string& data) override {
    Add("data:" + data);
  }
  void SerialPortDidEncounterError(const std::shared_ptr<platform::serial::SerialPort>&, int error) override {
    last_error = error;
    Add("error");
  }
  void SerialPortWasRemovedFromSystem(const std::shared_ptr<platform::serial::SerialPort>&) override { Add("removed"); }
  void NothingReceiveData(const std::shared_ptr<platform::serial::SerialPort>&) override { Add("nothing"); }

  // Returns a copy, which the caller can go through without the lock while further events arrive.
  std::vector<Event> Events() {
    std::lock_guard<std::mutex> lock(mutex_);
    return events_;
  }
  size_t Count() {
    std::lock_guard<std::mutex> lock(mutex_);
    return events_.size();
  }

  // Set before the "error" event is added, so a reader that has found the event in the list also
  // sees its code.
  int last_error = 0;

 private:
  // Compares the thread at the time of the call, on the thread that delivers the event.
  void Add(const std::string& what) {
    std::lock_guard<std::mutex> lock(mutex_);
    events_.push_back({what, std::this_thread::get_id() == main_thread_});
  }

  const std::thread::id main_thread_;
  std::mutex mutex_;
  std::vector<Event> events_;
};

}  // namespace serial_test
