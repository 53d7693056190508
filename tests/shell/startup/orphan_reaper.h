// Makes the test process the reaper of the orphans among its descendants:
// a process that launches a new instance of itself and ends leaves one,
// which becomes a child of the test, so the test can find it, wait for it
// and end it. Whatever child is still there at destruction is killed and
// reaped, so no process outlives the test, whether it passed or failed.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace startup_test {

class OrphanReaper {
 public:
  OrphanReaper();
  ~OrphanReaper();
  OrphanReaper(const OrphanReaper&) = delete;
  OrphanReaper& operator=(const OrphanReaper&) = delete;

  // This process's children whose process name is `name`.
  static std::vector<pid_t> ChildrenNamed(const std::string& name);
};

}  // namespace startup_test
