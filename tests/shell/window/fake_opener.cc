#include "tests/shell/window/fake_opener.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "tests/support/child_processes.h"

namespace window_road_test {
namespace {

const char kOpenerName[] = "xdg-open";

std::string PathWithFolderFirst(const std::string& folder) {
  const char* path = std::getenv("PATH");
  return path ? folder + ":" + path : folder;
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
  for (const test_support::ChildProcess& child : test_support::ChildProcesses()) {
    if (child.name == kOpenerName && !child.ended)
      return true;
  }
  return false;
}

}  // namespace window_road_test
