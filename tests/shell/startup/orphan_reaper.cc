#include "tests/shell/startup/orphan_reaper.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

#include "tests/support/child_processes.h"

namespace startup_test {
namespace {

std::vector<pid_t> Children() {
  std::vector<pid_t> children;
  for (const test_support::ChildProcess& child : test_support::ChildProcesses())
    children.push_back(child.pid);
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
  for (const test_support::ChildProcess& child : test_support::ChildProcesses()) {
    if (child.name == name)
      named.push_back(child.pid);
  }
  return named;
}

}  // namespace startup_test
