#include "tests/shell/window/fake_opener.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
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
  // Sanitizer builds preload their runtime into every process the browser
  // starts, for WebKit's; a shell does not survive it, so the opener's shell
  // starts without it, under the opener's name as Running() looks for it.
  const std::string shell = dir_.Child("shell");
  std::filesystem::create_directory(shell);
  std::filesystem::create_symlink("/bin/sh", shell + "/" + kOpenerName);
  test_support::WriteFile(script, "#!/usr/bin/env -S -u LD_PRELOAD " + shell + "/" + kOpenerName + "\n"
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
