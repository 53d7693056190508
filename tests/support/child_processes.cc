#include "tests/support/child_processes.h"

#include <signal.h>
#include <unistd.h>

#include <optional>
#include <sstream>

#include "platform/process/process_list.h"
#include "tests/support/temp_dir.h"

namespace test_support {
namespace {

// From /proc/<pid>/stat, "pid (name) state parent ...": the name may hold
// blanks and parentheses itself, so it ends at the last parenthesis.
std::optional<ChildProcess> ReadProcess(pid_t pid, pid_t* parent) {
  const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
  const size_t open = stat.find('(');
  const size_t close = stat.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close < open)
    return std::nullopt;
  std::istringstream rest(stat.substr(close + 1));
  char state = 0;
  rest >> state >> *parent;
  if (!rest)
    return std::nullopt;
  return ChildProcess{pid, stat.substr(open + 1, close - open - 1), state == 'Z'};
}

}  // namespace

std::vector<ChildProcess> ChildProcesses() {
  std::vector<ChildProcess> children;
  for (pid_t pid : platform::process::ListAllPids()) {
    pid_t parent = 0;
    std::optional<ChildProcess> process = ReadProcess(pid, &parent);
    if (process && parent == getpid())
      children.push_back(*process);
  }
  return children;
}

void KillWebProcesses() {
  for (const ChildProcess& child : ChildProcesses()) {
    // The kernel keeps fifteen characters of a process's name.
    if (child.name.compare(0, 15, std::string("WebKitWebProcess").substr(0, 15)) == 0 && !child.ended)
      kill(child.pid, SIGKILL);
  }
}

}  // namespace test_support
