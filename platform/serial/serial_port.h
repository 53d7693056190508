// One serial port: opened exclusively and non-blocking with the line settings
// 8N1, raw, no echo, no flow control, RTS and DTR off, at the chosen speed.
// Bytes are read only by SerialPortReceived(); a modem-line watch notices
// errors and the removal of the device.
//
// The descriptor is closed only while no poll is using it: Close() from any
// other thread wakes the poll first and waits for it, so a read never lands
// on a closed or reused descriptor.
#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <termios.h>

#include "platform/dispatch/timer_source.h"
#include "platform/serial/serial_port_delegate.h"

namespace platform::serial {

class SerialPort : public std::enable_shared_from_this<SerialPort> {
 public:
  static constexpr int kDefaultBaudRate = 9600;
  static constexpr size_t kMaxReadSize = 1024;

  SerialPort(std::string name, std::string path);
  ~SerialPort();
  SerialPort(const SerialPort&) = delete;
  SerialPort& operator=(const SerialPort&) = delete;

  const std::string& name() const { return name_; }
  const std::string& path() const { return path_; }

  // The delegate is held weakly and looked up when each event is delivered.
  void SetDelegate(std::weak_ptr<SerialPortDelegate> delegate);
  // Takes effect at the next Open().
  void SetBaudRate(int baud_rate);
  int BaudRate() const;
  bool IsOpen() const;
  int FileDescriptor() const;

  // No event when already open. A failure is reported to the delegate at
  // once, on this thread; success is reported on the main queue.
  void Open();
  // Restores the terminal settings found at open and closes the descriptor.
  void Close();
  // False (an error is reported) when the port is closed or the write fails.
  bool SendData(const std::string& bytes);

  // One poll: waits at most `wait` for the port to become readable, then
  // hands what one read gives (at most kMaxReadSize bytes) to the delegate
  // on the main queue. When the wait runs out the port is closed and
  // NothingReceiveData is sent on this thread.
  void SerialPortReceived(std::chrono::microseconds wait);

  // The device went away (seen by the modem-line watch or by discovery):
  // closes the port and tells the delegate, once.
  void HandleRemovedFromSystem();

 private:
  int OpenDescriptorLocked(int& error);
  void StartModemWatchLocked();
  void WatchModemLines();
  void CloseLocked(std::unique_lock<std::mutex>& lock);
  std::shared_ptr<SerialPortDelegate> Delegate() const;
  void ReportError(int error);
  template <class Event>
  void PostToMainQueue(Event event);

  const std::string name_;
  const std::string path_;
  mutable std::mutex mutex_;
  std::condition_variable state_changed_;  // a poll or a close has ended
  std::weak_ptr<SerialPortDelegate> delegate_;
  int baud_rate_ = kDefaultBaudRate;
  int fd_ = -1;
  int wake_fd_ = -1;  // readable once Close() wants the descriptor back
  bool polling_ = false;
  bool closing_ = false;
  bool removed_ = false;
  struct termios saved_attributes_ {};
  std::shared_ptr<dispatch::TimerSource> modem_watch_;
};

}  // namespace platform::serial
