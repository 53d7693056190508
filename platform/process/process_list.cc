#include "platform/process/process_list.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <memory>

namespace platform::process {
namespace {

std::string ProcessFolder(pid_t pid) { return "/proc/" + std::to_string(pid); }

struct DirectoryCloser {
  void operator()(DIR* directory) const { closedir(directory); }
};

}  // namespace

std::vector<pid_t> ListAllPids() {
  std::vector<pid_t> pids;
  std::unique_ptr<DIR, DirectoryCloser> proc(opendir("/proc"));
  if (!proc)
    return pids;
  while (const dirent* entry = readdir(proc.get())) {
    char* end = nullptr;
    const long pid = std::strtol(entry->d_name, &end, 10);
    if (end != entry->d_name && *end == '\0' && pid > 0)
      pids.push_back(static_cast<pid_t>(pid));
  }
  return pids;
}

std::string ProcessName(pid_t pid) {
  std::ifstream comm(ProcessFolder(pid) + "/comm");
  std::string name;
  std::getline(comm, name);
  return name;
}

std::optional<uid_t> ProcessOwner(pid_t pid) {
  struct stat info;
  if (stat(ProcessFolder(pid).c_str(), &info) != 0)
    return std::nullopt;
  return info.st_uid;
}

}  // namespace platform::process
