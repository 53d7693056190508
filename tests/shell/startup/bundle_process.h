// The built bundle's main executable (or a copy's) started as a process of
// its own, with a temporary home, data folder and Library folder, and its
// standard error captured.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace startup_test {

class BundleProcess {
 public:
  using Environment = std::map<std::string, std::string>;

  // `environment` adds variables to the inherited ones or overrides them;
  // the temporary home's variables override both.
  explicit BundleProcess(const test_support::TempDir& home, std::string executable = BuiltExecutable(),
                         Environment environment = {});
  // Ends the process if it is still running: SIGTERM, then SIGKILL when it
  // has not ended after 10 s.
  ~BundleProcess();
  BundleProcess(const BundleProcess&) = delete;
  BundleProcess& operator=(const BundleProcess&) = delete;

  // Before Start(): arguments after the executable's name, and variables
  // the process does not inherit.
  void SetArguments(std::vector<std::string> arguments) { arguments_ = std::move(arguments); }
  void Unset(std::string name) { unset_.push_back(std::move(name)); }

  bool Start();
  // Waits until `done` holds, reading standard error meanwhile; false after
  // the time-out or once every process writing to it has closed it.
  bool WaitUntil(const std::function<bool()>& done, std::chrono::seconds timeout = std::chrono::seconds(20));
  // Waits until standard error holds `text`, as WaitUntil.
  bool WaitForError(const std::string& text, std::chrono::seconds timeout = std::chrono::seconds(20));
  // The exit status; none when the process did not end normally in time.
  std::optional<int> WaitForExit(std::chrono::seconds timeout = std::chrono::seconds(20));
  void Signal(int signal_number);
  // Whether the process has not been seen to end.
  bool running() const { return pid_ > 0; }
  // Follows `pid` from now on, once the process followed so far has ended:
  // a later instance that writes to the same standard error and has become
  // a child of this process.
  void Adopt(pid_t pid);
  const std::string& error_output() const { return error_output_; }

  // The Library folder the process copies its font to.
  static std::string LibraryOf(const test_support::TempDir& home) { return home.Child("Library"); }
  static std::string DataFolderOf(const test_support::TempDir& home) { return home.Child("data/tillora"); }
  // The main executable of the bundle the build made.
  static std::string BuiltExecutable();

 private:
  // Bytes read into error_output_: 0 after the time-out, -1 at the end.
  ssize_t ReadSome(std::chrono::milliseconds timeout);

  const test_support::TempDir& home_;
  const std::string executable_;
  const Environment environment_;
  std::vector<std::string> arguments_;
  std::vector<std::string> unset_;
  pid_t pid_ = 0;
  int error_pipe_ = -1;
  std::string error_output_;
};

// Any process started from a copy of /bin/sleep named `name`.
pid_t StartSleeperNamed(const test_support::TempDir& folder, const std::string& name);

}  // namespace startup_test
