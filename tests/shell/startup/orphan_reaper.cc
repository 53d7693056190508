#include "tests/shell/startup/orphan_reaper.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>

#include "platform/process/process_list.h"

namespace startup_test {
namespace {

// The fourth field of /proc/<pid>/stat, after the name in parentheses
// (which may hold blanks and parentheses itself).
std::optional<pid_t> ParentOf(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  const std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const size_t name_end = stat.rfind(')');
  if (name_end == std::string::npos || name_end + 4 >= stat.size())
    return std::nullopt;
  // ") S <ppid> ..."
  return static_cast<pid_t>(std::atol(stat.c_str() + name_end + 4));
}

std::vector<pid_t> Children() {
  std::vector<pid_t> children;
  for (pid_t pid : platform::process::ListAllPids()) {
    if (ParentOf(pid) == getpid())
      children.push_back(pid);
  }
  return children;
}

}  // namespace

OrphanReaper::OrphanReaper() {
  if (prctl(PR_SET_CHILD_SUBREAPER, 1) != 0)
    throw std::runtime_error("cannot become a child subreaper");
}

// A killed instance's own children (its renderer) become children here in
// turn: rounds until none is left, a bounded number in case a process is
// listed that cannot be reaped.
OrphanReaper::~OrphanReaper() {
  constexpr int kMostRounds = 100;
  std::vector<pid_t> children = Children();
  for (int round = 0; round < kMostRounds && !children.empty(); ++round, children = Children()) {
    for (pid_t child : children)
      kill(child, SIGKILL);
    for (pid_t child : children)
      waitpid(child, nullptr, 0);
  }
  prctl(PR_SET_CHILD_SUBREAPER, 0);
}

std::vector<pid_t> OrphanReaper::ChildrenNamed(const std::string& name) {
  std::vector<pid_t> named;
  for (pid_t child : Children()) {
    if (platform::process::ProcessName(child) == name)
      named.push_back(child);
  }
  return named;
}

}  // namespace startup_test
