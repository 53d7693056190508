// The built bundle's main executable started as a process of its own, with
// a temporary home, data folder and Library folder, and its standard error
// captured.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>

#include "tests/support/temp_dir.h"

namespace startup_test {

class BundleProcess {
 public:
  explicit BundleProcess(const test_support::TempDir& home);
  // Kills the process if it is still running.
  ~BundleProcess();
  BundleProcess(const BundleProcess&) = delete;
  BundleProcess& operator=(const BundleProcess&) = delete;

  bool Start();
  // Waits until standard error holds `text`; false after the time-out or
  // once the process has closed its standard error.
  bool WaitForError(const std::string& text, std::chrono::seconds timeout = std::chrono::seconds(20));
  // The exit status; none when the process did not end normally in time.
  std::optional<int> WaitForExit(std::chrono::seconds timeout = std::chrono::seconds(20));
  void Signal(int signal_number);
  const std::string& error_output() const { return error_output_; }

  // The Library folder the process copies its font to.
  static std::string LibraryOf(const test_support::TempDir& home) { return home.Child("Library"); }
  static std::string DataFolderOf(const test_support::TempDir& home) { return home.Child("data/tillora"); }

 private:
  // Bytes read into error_output_: 0 after the time-out, -1 at the end.
  ssize_t ReadSome(std::chrono::milliseconds timeout);

  const test_support::TempDir& home_;
  pid_t pid_ = 0;
  int error_pipe_ = -1;
  std::string error_output_;
};

// Any process started from a copy of /bin/sleep named `name`.
pid_t StartSleeperNamed(const test_support::TempDir& folder, const std::string& name);

}  // namespace startup_test
