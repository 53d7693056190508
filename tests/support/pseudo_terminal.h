// A pseudo-terminal pair: the code under test opens the device at path();
// the test plays the device on the master side.
#pragma once

#include <chrono>
#include <string>

namespace test_support {

class PseudoTerminal {
 public:
  PseudoTerminal();  // throws when no pair can be made
  ~PseudoTerminal();
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  const std::string& path() const { return path_; }
  // The next byte written to the device; -1 when none comes within `timeout`.
  int ReadByte(std::chrono::milliseconds timeout = std::chrono::seconds(5));
  // False when the bytes could not all be written.
  bool Write(const std::string& bytes);
  // Hangs up: the device goes away.
  void CloseMaster();

 private:
  int master_ = -1;
  std::string path_;
};

}  // namespace test_support
