#include "platform/serial/line_settings.h"

#include <sys/ioctl.h>
#include <termios.h>

#include <cerrno>

namespace platform::serial {
namespace {

bool SpeedFor(int baud_rate, speed_t& speed) {
  static const struct {
    int rate;
    speed_t speed;
  } kSpeeds[] = {{1200, B1200},   {2400, B2400},   {4800, B4800},     {9600, B9600},     {19200, B19200},
                 {38400, B38400}, {57600, B57600}, {115200, B115200}, {230400, B230400}};
  for (const auto& entry : kSpeeds) {
    if (entry.rate == baud_rate) {
      speed = entry.speed;
      return true;
    }
  }
  return false;
}

}  // namespace

bool ApplyLineSettings(int fd, int baud_rate, int& error) {
  speed_t speed;
  if (!SpeedFor(baud_rate, speed)) {
    error = EINVAL;
    return false;
  }
  struct termios attributes;
  if (tcgetattr(fd, &attributes) != 0) {
    error = errno;
    return false;
  }
  cfmakeraw(&attributes);
  attributes.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
  attributes.c_cflag |= CS8 | CREAD | CLOCAL;
  attributes.c_iflag &= ~(IXON | IXOFF | IXANY);
  attributes.c_lflag &= ~(ECHO | ECHOE | ECHONL | ICANON | ISIG | IEXTEN);
  attributes.c_cc[VMIN] = 1;
  attributes.c_cc[VTIME] = 0;
  if (cfsetispeed(&attributes, speed) != 0 || cfsetospeed(&attributes, speed) != 0 ||
      tcsetattr(fd, TCSANOW, &attributes) != 0) {
    error = errno;
    return false;
  }
  return true;
}

void LowerRtsAndDtr(int fd) {
  int lines = TIOCM_RTS | TIOCM_DTR;
  ioctl(fd, TIOCMBIC, &lines);
}

}  // namespace platform::serial
