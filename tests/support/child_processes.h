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

}  // namespace test_support
