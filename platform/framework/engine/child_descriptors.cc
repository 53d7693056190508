/*
 * Lists the process's open descriptors through /proc/self/fd, then adds FD_CLOEXEC to those that
 * lack it; without that folder it does nothing.
 */
#include "platform/framework/engine/child_descriptors.h"

#include <dirent.h>
#include <fcntl.h>

#include <cstdlib>
#include <vector>

namespace cef_engine {

void KeepDescriptorsFromChildren() {
  DIR* folder = opendir("/proc/self/fd");
  if (!folder)
    return;
  std::vector<int> descriptors;
  while (dirent* entry = readdir(folder)) {
    // The entries "." and ".." read as 0, so the test that spares the standard streams drops them
    // too.
    const int fd = std::atoi(entry->d_name);
    if (fd > 2 && fd != dirfd(folder))
      descriptors.push_back(fd);
  }
  closedir(folder);
  for (int fd : descriptors) {
    const int flags = fcntl(fd, F_GETFD);
    if (flags >= 0 && !(flags & FD_CLOEXEC))
      fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
  }
}

}  // namespace cef_engine
