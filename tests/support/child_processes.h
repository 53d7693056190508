// This process's children as /proc lists them, ended ones that nobody has
// waited for yet (zombies) included.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace test_support {

struct ChildProcess {
  pid_t pid = 0;
  std::string name;
  bool ended = false;
};

std::vector<ChildProcess> ChildProcesses();

// Ends this process's WebKit web processes at once, as a crash would.
void KillWebProcesses();

}  // namespace test_support
