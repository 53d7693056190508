/*
 * Reads the machine's name and describes its system, joining the distribution's name from
 * /etc/os-release with the kernel's name and release from uname. If one part can't be had the
 * other stands alone, and without both the string is empty.
 */
#include "platform/desktop/host.h"

#include <limits.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <fstream>

namespace platform::desktop {
namespace {

std::string PrettyDistributionName() {
  std::ifstream os_release("/etc/os-release");
  std::string line;
  const std::string key = "PRETTY_NAME=";
  while (std::getline(os_release, line)) {
    if (line.compare(0, key.size(), key) != 0)
      continue;
    std::string value = line.substr(key.size());
    // The size test comes first because front() and back() need a non-empty string, and a lone
    // quote is no pair.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
      value = value.substr(1, value.size() - 2);
    return value;
  }
  return std::string();
}

}  // namespace

std::string LocalizedHostName() {
  char name[HOST_NAME_MAX + 1] = {};
  // A truncated name may lack its terminator, so the last byte of the zeroed buffer is held back.
  if (gethostname(name, sizeof(name) - 1) != 0)
    return std::string();
  return name;
}

std::string OperatingSystemVersionString() {
  std::string text = PrettyDistributionName();
  struct utsname system;
  if (uname(&system) == 0) {
    const std::string kernel = std::string(system.sysname) + " " + system.release;
    text = text.empty() ? kernel : text + " (" + kernel + ")";
  }
  return text;
}

}  // namespace platform::desktop
