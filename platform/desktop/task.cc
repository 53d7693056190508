#include "platform/desktop/task.h"

#include <errno.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace platform::desktop {

Task::Task(std::string launch_path, std::vector<std::string> arguments)
    : launch_path_(std::move(launch_path)), arguments_(std::move(arguments)) {}

bool Task::launch(bool search_path) {
  if (pid_ != 0 || launch_path_.empty())
    return false;
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(launch_path_.c_str()));
  for (const auto& argument : arguments_)
    argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  // Like NSTask, only the standard streams go to the child: a descriptor
  // left open by a library (a listening socket) must not outlive its owner
  // in a program that runs on after this process.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
  pid_t pid = 0;
  const int error = search_path ? posix_spawnp(&pid, launch_path_.c_str(), &actions, nullptr, argv.data(), environ)
                                : posix_spawn(&pid, launch_path_.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0)
    return false;
  pid_ = pid;
  running_ = true;
  return true;
}

void Task::collect(int wait_status) {
  running_ = false;
  termination_status_ = WIFSIGNALED(wait_status) ? 128 + WTERMSIG(wait_status) : WEXITSTATUS(wait_status);
}

bool Task::isRunning() {
  if (!running_)
    return false;
  int wait_status = 0;
  if (waitpid(pid_, &wait_status, WNOHANG) == pid_)
    collect(wait_status);
  return running_;
}

void Task::waitUntilExit() {
  if (!running_)
    return;
  int wait_status = 0;
  pid_t waited;
  do {
    waited = waitpid(pid_, &wait_status, 0);
  } while (waited < 0 && errno == EINTR);
  if (waited == pid_)
    collect(wait_status);
  else
    running_ = false;
}

}  // namespace platform::desktop
