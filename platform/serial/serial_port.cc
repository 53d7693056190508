#include "platform/serial/serial_port.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <utility>

#include "platform/serial/line_settings.h"

namespace platform::serial {
namespace {

constexpr auto kModemWatchInterval = std::chrono::milliseconds(10);
constexpr auto kModemWatchLeeway = std::chrono::milliseconds(5);

// Pseudo-terminals and many adapters have no modem lines at all.
bool MeansNoModemLines(int error) { return error == ENOTTY || error == EINVAL; }

bool MeansDeviceGone(int error) { return error == EIO || error == ENXIO || error == ENODEV; }

struct timespec ToTimespec(std::chrono::microseconds wait) {
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(wait);
  struct timespec interval;
  interval.tv_sec = static_cast<time_t>(seconds.count());
  interval.tv_nsec = static_cast<long>(std::chrono::duration_cast<std::chrono::nanoseconds>(wait - seconds).count());
  return interval;
}

}  // namespace

SerialPort::SerialPort(std::string name, std::string path) : name_(std::move(name)), path_(std::move(path)) {}

SerialPort::~SerialPort() {
  std::unique_lock<std::mutex> lock(mutex_);
  CloseLocked(lock);
}

void SerialPort::SetDelegate(std::weak_ptr<SerialPortDelegate> delegate) {
  std::lock_guard<std::mutex> lock(mutex_);
  delegate_ = std::move(delegate);
}

void SerialPort::SetBaudRate(int baud_rate) {
  std::lock_guard<std::mutex> lock(mutex_);
  baud_rate_ = baud_rate;
}

int SerialPort::BaudRate() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return baud_rate_;
}

bool SerialPort::IsOpen() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return fd_ >= 0;
}

int SerialPort::FileDescriptor() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return fd_;
}

void SerialPort::Open() {
  int error = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (fd_ >= 0)
      return;
    fd_ = OpenDescriptorLocked(error);
    if (fd_ >= 0)
      StartModemWatchLocked();
  }
  if (error != 0) {
    ReportError(error);
    return;
  }
  PostToMainQueue([](SerialPortDelegate& delegate, const std::shared_ptr<SerialPort>& port) {
    delegate.SerialPortWasOpened(port);
  });
}

int SerialPort::OpenDescriptorLocked(int& error) {
  const int wake_fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wake_fd < 0) {
    error = errno;
    return -1;
  }
  const int fd = ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = errno;
    ::close(wake_fd);
    return -1;
  }
  struct termios saved;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0 || tcgetattr(fd, &saved) != 0) {
    error = errno;
  } else if (ApplyLineSettings(fd, baud_rate_, error)) {
    LowerRtsAndDtr(fd);
    saved_attributes_ = saved;
    wake_fd_ = wake_fd;
    return fd;
  }
  ::close(fd);
  ::close(wake_fd);
  return -1;
}

void SerialPort::StartModemWatchLocked() {
  modem_watch_ = dispatch::TimerSource::Create(dispatch::GlobalQueue());
  modem_watch_->SetEventHandler([weak = weak_from_this()] {
    if (std::shared_ptr<SerialPort> port = weak.lock())
      port->WatchModemLines();
  });
  modem_watch_->SetTimer(kModemWatchInterval, kModemWatchInterval, kModemWatchLeeway);
  modem_watch_->Resume();
}

void SerialPort::WatchModemLines() {
  bool hung_up = false;
  int error = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (fd_ < 0 || closing_)
      return;
    struct pollfd state = {fd_, 0, 0};
    hung_up = poll(&state, 1, 0) > 0 && (state.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
    int lines = 0;
    if (ioctl(fd_, TIOCMGET, &lines) != 0)
      error = errno;
  }
  if (hung_up || MeansDeviceGone(error))
    HandleRemovedFromSystem();
  else if (error != 0 && !MeansNoModemLines(error))
    ReportError(error);
}

void SerialPort::Close() {
  std::unique_lock<std::mutex> lock(mutex_);
  CloseLocked(lock);
}

void SerialPort::CloseLocked(std::unique_lock<std::mutex>& lock) {
  if (closing_) {
    // Another thread is closing: return once it is done.
    state_changed_.wait(lock, [this] { return !closing_; });
    return;
  }
  if (fd_ < 0)
    return;
  closing_ = true;
  if (modem_watch_) {
    modem_watch_->Cancel();
    modem_watch_.reset();
  }
  if (polling_) {
    const uint64_t one = 1;
    (void)!write(wake_fd_, &one, sizeof(one));
    state_changed_.wait(lock, [this] { return !polling_; });
  }
  tcsetattr(fd_, TCSANOW, &saved_attributes_);
  ::close(fd_);
  ::close(wake_fd_);
  fd_ = -1;
  wake_fd_ = -1;
  closing_ = false;
  state_changed_.notify_all();
}

bool SerialPort::SendData(const std::string& bytes) {
  int error = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (fd_ < 0)
      return false;
    size_t sent = 0;
    while (sent < bytes.size()) {
      const ssize_t written = write(fd_, bytes.data() + sent, bytes.size() - sent);
      if (written >= 0) {
        sent += static_cast<size_t>(written);
      } else if (errno != EINTR) {
        error = errno;
        break;
      }
    }
  }
  if (error != 0)
    ReportError(error);
  return error == 0;
}

void SerialPort::SerialPortReceived(std::chrono::microseconds wait) {
  int fd, wake_fd;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (fd_ < 0 || closing_ || polling_)
      return;
    polling_ = true;
    fd = fd_;
    wake_fd = wake_fd_;
  }
  // Outside the lock, the descriptor stays valid because Close() waits for
  // `polling_` to drop.
  struct pollfd fds[2] = {{fd, POLLIN, 0}, {wake_fd, POLLIN, 0}};
  const struct timespec timeout = ToTimespec(wait);
  const int ready = ppoll(fds, 2, &timeout, nullptr);
  const bool woken = ready > 0 && (fds[1].revents & POLLIN) != 0;
  char buffer[kMaxReadSize];
  ssize_t count = -1;
  if (ready != 0 && !woken)
    count = read(fd, buffer, sizeof(buffer));
  {
    std::unique_lock<std::mutex> lock(mutex_);
    polling_ = false;
    state_changed_.notify_all();
    if (woken || closing_)
      return;
    if (ready == 0)
      CloseLocked(lock);
  }
  if (ready == 0) {
    if (std::shared_ptr<SerialPortDelegate> delegate = Delegate())
      delegate->NothingReceiveData(shared_from_this());
    return;
  }
  if (count <= 0)
    return;
  PostToMainQueue([data = std::string(buffer, static_cast<size_t>(count))](
                      SerialPortDelegate& delegate, const std::shared_ptr<SerialPort>& port) {
    delegate.SerialPortDidReceiveData(port, data);
  });
}

void SerialPort::HandleRemovedFromSystem() {
  {
    std::unique_lock<std::mutex> lock(mutex_);
    if (removed_)
      return;
    removed_ = true;
    CloseLocked(lock);
  }
  PostToMainQueue([](SerialPortDelegate& delegate, const std::shared_ptr<SerialPort>& port) {
    delegate.SerialPortWasRemovedFromSystem(port);
  });
}

std::shared_ptr<SerialPortDelegate> SerialPort::Delegate() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return delegate_.lock();
}

void SerialPort::ReportError(int error) {
  if (std::shared_ptr<SerialPortDelegate> delegate = Delegate())
    delegate->SerialPortDidEncounterError(shared_from_this(), error);
}

template <class Event>
void SerialPort::PostToMainQueue(Event event) {
  dispatch::MainQueue()->Async([port = shared_from_this(), event = std::move(event)] {
    if (std::shared_ptr<SerialPortDelegate> delegate = port->Delegate())
      event(*delegate, port);
  });
}

}  // namespace platform::serial
