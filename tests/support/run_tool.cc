/*
 * Runs a command-line tool and collects its standard output while this thread's main loop keeps
 * turning. The tool runs under `timeout`, in an environment cleaned by ToolEnvironment, and writes
 * into a pipe that is emptied during the wait. Success means that it started and exited with 0.
 */
#include "tests/support/run_tool.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include "tests/support/wait_until.h"

extern char** environ;

namespace test_support {
namespace {

// The environment without the sanitizer runtime that the engine preloads
// into its own children: the system's tools are not built with it, and its
// leak check would fail them for their own leaks.
std::vector<std::string> ToolEnvironment() {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry; ++entry) {
    std::string variable = *entry;
    if (variable.rfind("LD_PRELOAD=", 0) == 0) {
      std::string kept, list = variable.substr(11);
      size_t start = 0;
      // For "/a/libasan.so:/b/x.so" the first entry ends at 13 and is dropped, the second runs
      // from 14 to 21 and is kept. With no further colon `end` is the list's size, so `start`
      // passes it and the loop stops.
      while (start <= list.size()) {
        const size_t end = std::min(list.find(':', start), list.size());
        const std::string library = list.substr(start, end - start);
        const std::string name = library.substr(library.rfind('/') + 1);
        if (!library.empty() && name.rfind("libasan", 0) != 0 && name.rfind("libtsan", 0) != 0)
          kept += (kept.empty() ? "" : ":") + library;
        start = end + 1;
      }
      variable = "LD_PRELOAD=" + kept;
    }
    environment.push_back(variable);
  }
  return environment;
}

}  // namespace

bool RunTool(const std::vector<std::string>& argv, std::string* output) {
  // Kills a hanging tool after 10 seconds, well inside the 15 seconds of the wait below.
  std::vector<std::string> command = {"timeout", "-s", "KILL", "10"};
  command.insert(command.end(), argv.begin(), argv.end());
  std::vector<char*> args;
  for (std::string& argument : command)
    args.push_back(argument.data());
  args.push_back(nullptr);
  std::vector<std::string> environment = ToolEnvironment();
  std::vector<char*> variables;
  for (std::string& variable : environment)
    variables.push_back(variable.data());
  variables.push_back(nullptr);
  int out[2];
  // Non-blocking, so that drain returns on an empty pipe instead of stopping the main loop.
  if (pipe2(out, O_CLOEXEC | O_NONBLOCK) != 0)
    return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  pid_t pid = 0;
  const bool spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), variables.data()) == 0;
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  std::string written;
  int status = 0;
  // A failed spawn ends the wait at once and keeps waitpid from being called without a child.
  bool ended = !spawned;
  auto drain = [&] {
    char buffer[4096];
    ssize_t got;
    while ((got = read(out[0], buffer, sizeof(buffer))) > 0)
      written.append(buffer, static_cast<size_t>(got));
  };
  RunMainLoopUntil(
      [&] {
        // Emptied on each turn, as a tool that fills the pipe could not finish.
        drain();
        ended = ended || waitpid(pid, &status, WNOHANG) == pid;
        return ended;
      },
      std::chrono::seconds(15));
  if (!ended)
    waitpid(pid, &status, 0);
  // Picks up what was written between the last drain and the exit.
  drain();
  close(out[0]);
  if (output)
    *output = written;
  // `status` is still 0 after a failed spawn and would read as success without the first test.
  return spawned && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace test_support
