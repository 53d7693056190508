#include "tests/support/run_tool.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/wait_until.h"

extern char** environ;

namespace test_support {

bool RunTool(const std::vector<std::string>& argv, std::string* output) {
  std::vector<std::string> command = {"timeout", "-s", "KILL", "10"};
  command.insert(command.end(), argv.begin(), argv.end());
  std::vector<char*> args;
  for (std::string& argument : command)
    args.push_back(argument.data());
  args.push_back(nullptr);
  int out[2];
  if (pipe2(out, O_CLOEXEC | O_NONBLOCK) != 0)
    return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  pid_t pid = 0;
  const bool spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  std::string written;
  int status = 0;
  bool ended = !spawned;
  auto drain = [&] {
    char buffer[4096];
    ssize_t got;
    while ((got = read(out[0], buffer, sizeof(buffer))) > 0)
      written.append(buffer, static_cast<size_t>(got));
  };
  RunMainLoopUntil(
      [&] {
        drain();
        ended = ended || waitpid(pid, &status, WNOHANG) == pid;
        return ended;
      },
      std::chrono::seconds(15));
  if (!ended)
    waitpid(pid, &status, 0);
  drain();
  close(out[0]);
  if (output)
    *output = written;
  return spawned && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace test_support
