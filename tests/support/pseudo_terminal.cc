/*
 * Opens the master side of a pseudo-terminal and keeps the device's path for the code under test.
 * Once CloseMaster has run, reads give -1 and writes give false.
 */
#include "tests/support/pseudo_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <stdexcept>

namespace test_support {

PseudoTerminal::PseudoTerminal() {
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  // The device side cannot be opened until grantpt and unlockpt have both succeeded.
  if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0)
    throw std::runtime_error("no pseudo-terminal");
  char name[128];
  if (ptsname_r(master_, name, sizeof(name)) != 0)
    throw std::runtime_error("no pseudo-terminal name");
  path_ = name;
}

PseudoTerminal::~PseudoTerminal() { CloseMaster(); }

int PseudoTerminal::ReadByte(std::chrono::milliseconds timeout) {
  struct pollfd readable = {master_, POLLIN, 0};
  // A hangup can wake poll with no data to read, hence the POLLIN check.
  if (master_ < 0 || poll(&readable, 1, static_cast<int>(timeout.count())) <= 0 || !(readable.revents & POLLIN))
    return -1;
  // Being unsigned, a byte 0xFF returns as 255 and stays distinct from -1.
  unsigned char byte;
  return read(master_, &byte, 1) == 1 ? byte : -1;
}

bool PseudoTerminal::Write(const std::string& bytes) {
  return master_ >= 0 && write(master_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

void PseudoTerminal::CloseMaster() {
  if (master_ >= 0)
    close(master_);
  master_ = -1;
}

}  // namespace test_support
