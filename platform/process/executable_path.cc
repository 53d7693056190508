#include "platform/process/executable_path.h"

#include <limits.h>
#include <unistd.h>

namespace platform::process {

std::string ExecutablePath() {
  char buffer[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer));
  if (length <= 0 || static_cast<size_t>(length) >= sizeof(buffer))
    return std::string();
  return std::string(buffer, static_cast<size_t>(length));
}

}  // namespace platform::process
