/*
 * Runs a bundle's executable as a child process in an environment tied to a test's home folder,
 * and collects its standard error. Start makes the pipe and spawns the child; the waiting methods
 * then drain the pipe through ReadSome into error_output_, so a talkative child does not block on
 * a full pipe while a test waits. pid_ links the methods: it is set back to 0 once the child has
 * been reaped, and signals are sent only while it is positive.
 */
#include "tests/shell/startup/bundle_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <utility>
#include <vector>

extern char** environ;

namespace startup_test {
namespace {

std::vector<std::string> EnvironmentOf(const test_support::TempDir& home, BundleProcess::Environment overrides,
                                       const std::vector<std::string>& unset) {
  // Set last, so these three win over the caller's values. An inherited variable is dropped if it
  // is overridden or listed in unset, but an override is added even if its name is in unset.
  overrides["HOME"] = home.path();
  overrides["XDG_DATA_HOME"] = home.Child("data");
  overrides["TILLORA_LOCAL_LIBRARY"] = BundleProcess::LibraryOf(home);
  std::vector<std::string> environment;
  for (char** entry = environ; *entry; ++entry) {
    const std::string variable = *entry;
    const std::string name = variable.substr(0, variable.find('='));
    if (overrides.count(name) == 0 && std::find(unset.begin(), unset.end(), name) == unset.end())
      environment.push_back(variable);
  }
  for (const auto& [name, value] : overrides)
    environment.push_back(name + "=" + value);
  return environment;
}

// The pointers borrow the strings' own buffers, so the vector must outlive them and stay
// unchanged. posix_spawn finds the end of each list by the closing null.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (auto& text : strings)
    pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

BundleProcess::BundleProcess(const test_support::TempDir& home, std::string executable, Environment environment)
    : home_(home), executable_(std::move(executable)), environment_(std::move(environment)) {}

std::string BundleProcess::BuiltExecutable() { return TILLORA_BUNDLE_EXECUTABLE; }

BundleProcess::~BundleProcess() {
  // Asked first, so that a process that started others (a virtual display,
  // a new instance) takes them down with it and leaves no port taken.
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    WaitForExit(std::chrono::seconds(10));
  }
  // WaitForExit zeroes pid_ when it reaps the child, so this runs only for one that outlived the
  // 10 seconds. SIGKILL can't be ignored, so the wait may block.
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (error_pipe_ >= 0)
    close(error_pipe_);
}

bool BundleProcess::Start() {
  std::filesystem::create_directories(LibraryOf(home_) + "/fonts");
  int pipe_ends[2];
  // Close-on-exec keeps both pipe ends out of the child. The copy that dup2 places on its standard
  // error does not inherit the flag and stays open.
  if (pipe2(pipe_ends, O_CLOEXEC) != 0)
    return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDERR_FILENO);
  std::vector<std::string> arguments = {executable_};
  arguments.insert(arguments.end(), arguments_.begin(), arguments_.end());
  std::vector<std::string> environment = EnvironmentOf(home_, environment_, unset_);
  const int error = posix_spawn(&pid_, executable_.c_str(), &actions, nullptr, Pointers(arguments).data(),
                                Pointers(environment).data());
  posix_spawn_file_actions_destroy(&actions);
  // While the parent held this end too, reading would never reach the end of the pipe.
  close(pipe_ends[1]);
  error_pipe_ = pipe_ends[0];
  // After a failed spawn the value of pid_ is unspecified; 0 keeps later calls from signalling an
  // unrelated process.
  if (error != 0)
    pid_ = 0;
  return error == 0;
}

// Returns the number of bytes added, 0 if nothing came in time, and -1 at the end of the pipe or
// on a read error.
ssize_t BundleProcess::ReadSome(std::chrono::milliseconds timeout) {
  pollfd ready = {error_pipe_, POLLIN, 0};
  if (poll(&ready, 1, static_cast<int>(timeout.count())) <= 0)
    return 0;
  char chunk[4096];
  const ssize_t count = read(error_pipe_, chunk, sizeof(chunk));
  if (count <= 0)
    return -1;
  error_output_.append(chunk, static_cast<size_t>(count));
  return count;
}

bool BundleProcess::WaitUntil(const std::function<bool()>& done, std::chrono::seconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // The condition is tested before the deadline, so one that already holds succeeds even with a
  // zero timeout. The end of the pipe gives up early.
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline || ReadSome(std::chrono::milliseconds(50)) < 0)
      return false;
  }
  return true;
}

bool BundleProcess::WaitForError(const std::string& text, std::chrono::seconds timeout) {
  return WaitUntil([&] { return error_output_.find(text) != std::string::npos; }, timeout);
}

std::optional<int> BundleProcess::WaitForExit(std::chrono::seconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = 0;
      // Output written just before the exit may still be in the pipe. Reading stops at its end or
      // after 10 ms of silence.
      while (ReadSome(std::chrono::milliseconds(10)) > 0) {
      }
      // An empty result means death by a signal here, and a timeout below.
      return WIFEXITED(status) ? std::optional<int>(WEXITSTATUS(status)) : std::nullopt;
    }
    // Doubles as the loop's pause, waiting up to 20 ms for output between two looks at the child.
    ReadSome(std::chrono::milliseconds(20));
  }
  return std::nullopt;
}

void BundleProcess::Signal(int signal_number) {
  if (pid_ > 0)
    kill(pid_, signal_number);
}

void BundleProcess::Adopt(pid_t pid) {
  // A process already held is kept, since replacing its pid would leave it unreaped.
  if (pid_ == 0)
    pid_ = pid;
}

// Runs a copy of sleep under the given file name, so the process carries that name. It ends by
// itself after 30 seconds; the caller gets the pid, or 0 if the spawn failed, and has to reap the
// child.
pid_t StartSleeperNamed(const test_support::TempDir& folder, const std::string& name) {
  const std::string path = folder.Child(name);
  std::error_code ignored;
  std::filesystem::copy_file("/bin/sleep", path, std::filesystem::copy_options::overwrite_existing, ignored);
  chmod(path.c_str(), 0755);
  std::vector<std::string> arguments = {path, "30"};
  pid_t pid = 0;
  if (posix_spawn(&pid, path.c_str(), nullptr, nullptr, Pointers(arguments).data(), environ) != 0)
    return 0;
  return pid;
}

}  // namespace startup_test
