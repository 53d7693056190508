#include "tests/shell/window/fake_opener.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace window_road_test {
namespace {

const char kOpenerName[] = "xdg-open";

std::string PathWithFolderFirst(const std::string& folder) {
  const char* path = std::getenv("PATH");
  return path ? folder + ":" + path : folder;
}

// The command name and the parent of a process, from /proc/<pid>/stat
// ("pid (comm) state ppid ..."); false for a process that is gone or a
// zombie, which has ended already.
bool ReadLiveProcess(const std::string& pid, std::string& name, pid_t& parent) {
  const std::string stat = test_support::ReadFile("/proc/" + pid + "/stat");
  const size_t open = stat.find('(');
  const size_t close = stat.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close < open)
    return false;
  name = stat.substr(open + 1, close - open - 1);
  std::istringstream rest(stat.substr(close + 1));
  char state = 0;
  rest >> state >> parent;
  return rest && state != 'Z';
}

}  // namespace

FakeOpener::FakeOpener() : path_("PATH", PathWithFolderFirst(dir_.path())) {
  const std::string script = dir_.Child(kOpenerName);
  test_support::WriteFile(script, "#!/bin/sh\n"
                                  "line=\"$#\"\n"
                                  "for argument in \"$@\"; do line=\"$line [$argument]\"; done\n"
                                  "printf '%s\\n' \"$line\" >> '" + CallsFile() + "'\n");
  chmod(script.c_str(), 0700);
}

std::string FakeOpener::CallFor(const std::string& url) { return "1 [" + url + "]"; }

std::vector<std::string> FakeOpener::Calls() const {
  std::vector<std::string> calls;
  std::istringstream lines(test_support::ReadFile(CallsFile()));
  for (std::string line; std::getline(lines, line);)
    calls.push_back(line);
  std::sort(calls.begin(), calls.end());
  return calls;
}

bool FakeOpener::Running() {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string pid = entry.path().filename().string();
    if (pid.find_first_not_of("0123456789") != std::string::npos)
      continue;
    std::string name;
    pid_t parent = 0;
    if (ReadLiveProcess(pid, name, parent) && parent == getpid() && name == kOpenerName)
      return true;
  }
  return false;
}

}  // namespace window_road_test
