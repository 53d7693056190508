/*
 * Checks how URLs and programs are handed to other processes. A script placed first in the PATH
 * stands in for xdg-open and records its arguments, while the task tests run small system programs
 * and read their exit status.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/desktop/task.h"
#include "platform/desktop/workspace.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace {

using platform::desktop::Task;
using platform::desktop::Workspace;
using test_support::TempDir;

TEST(WorkspaceTest, OpenURLHandsTheURLToXdgOpenAsOneArgument) {
  TempDir bin;
  const std::string record = bin.Child("arguments");
  // Written under another name and then renamed, so the polling loop cannot see a half-written
  // record.
  test_support::WriteFile(bin.Child("xdg-open"), "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" +
                                                     record + ".part' && mv '" + record + ".part' '" + record + "'\n");
  chmod(bin.Child("xdg-open").c_str(), 0755);
  // The system folders stay in the path because the script itself needs mv.
  test_support::ScopedEnv path("PATH", bin.path() + ":/usr/bin:/bin");

  // A shell would split or expand this text, so finding it unchanged on one line shows that none
  // handled it.
  const std::string url = "http://example.com/?q='x';touch$IFS/tmp/no&$(id)";
  ASSERT_TRUE(Workspace::sharedWorkspace()->openURL(url));
  for (int i = 0; i < 2000 && !test_support::FileExists(record); ++i)
    usleep(1000);
  EXPECT_EQ(test_support::ReadFile(record), url + "\n");

  // Refused are an empty text, a missing scheme, a leading dash that could pass for an option, a
  // scheme that starts with a digit, and a space.
  for (const char* refused : {"", "example.com", "--help", "-x:y", "1http://a", "http://a b"})
    EXPECT_FALSE(Workspace::sharedWorkspace()->openURL(refused)) << refused;
}

TEST(WorkspaceTest, TasksRunWithoutAShell) {
  CefRefPtr<Task> task = new Task("/bin/sh", {"-c", "exit 3"});
  ASSERT_TRUE(task->launch());
  EXPECT_GT(task->processIdentifier(), 0);
  EXPECT_FALSE(task->launch());
  task->waitUntilExit();
  EXPECT_FALSE(task->isRunning());
  EXPECT_EQ(task->terminationStatus(), 3);

  CefRefPtr<Task> missing = new Task("/no/such/program", {});
  EXPECT_FALSE(missing->launch());

  CefRefPtr<Task> killed = new Task("/bin/sleep", {"30"});
  ASSERT_TRUE(killed->launch());
  kill(killed->processIdentifier(), SIGKILL);
  killed->waitUntilExit();
  // Death by a signal is reported as 128 plus its number, here 128 + 9 = 137.
  EXPECT_EQ(killed->terminationStatus(), 128 + SIGKILL);
}

TEST(WorkspaceTest, ATaskInheritsOnlyTheStandardStreams) {
  // Opened without the close-on-exec flag, so a plain fork and exec would pass it on.
  const int inheritable = open("/dev/null", O_RDONLY);
  ASSERT_GE(inheritable, 0);
  const std::string descriptor = "/proc/self/fd/" + std::to_string(inheritable);
  CefRefPtr<Task> task = new Task("/bin/sh", {"-c", "[ -e /proc/self/fd/2 ] && [ ! -e " + descriptor + " ]"});
  ASSERT_TRUE(task->launch());
  task->waitUntilExit();
  EXPECT_EQ(task->terminationStatus(), 0);
  close(inheritable);
}

}  // namespace
