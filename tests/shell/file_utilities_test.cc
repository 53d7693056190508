/*
 * Exercises the file, digest, string, path, geometry and resource helpers on small, exact cases.
 * Tests that touch files mostly work in a temporary folder of their own. They check what a helper
 * wrote with the support code's ReadFile, and prepare what it reads with WriteFile, so no helper
 * is checked only against itself. The resource test looks beside the running test executable
 * instead.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <csignal>
#include <unistd.h>

#include <filesystem>

#include "shell/file_info_util.h"
#include "shell/file_util.h"
#include "shell/geometry_util.h"
#include "shell/md5_util.h"
#include "shell/resource_util.h"
#include "shell/string_convert_util.h"
#include "tests/support/temp_dir.h"

namespace {

using test_support::FileExists;
using test_support::ReadFile;
using test_support::TempDir;
using test_support::WriteFile;

// The explicit length of 5 keeps both NULs. Built from the literal alone, the string would end
// after "a" and the byte-for-byte checks would prove little.
const std::string kBinary("a\0b\xff\0", 5);

TEST(SaveFileInfoTest, CreatesReplacesAndKeepsEveryByte) {
  TempDir dir;
  const std::string path = dir.Child("window.ini");
  ASSERT_TRUE(SaveFileInfo("first version", path));
  EXPECT_EQ(ReadFile(path), "first version");
  // The new content is 5 bytes and the old 13, so a save that overwrote without truncating would
  // leave a tail of the old text.
  ASSERT_TRUE(SaveFileInfo(kBinary, path));
  EXPECT_EQ(ReadFile(path), kBinary);
}

TEST(SaveFileInfoTest, MissingFolderFailsAndCreatesNothing) {
  TempDir dir;
  EXPECT_FALSE(SaveFileInfo("x", dir.Child("missing/window.ini")));
  EXPECT_FALSE(FileExists(dir.Child("missing")));
}

TEST(SaveFileInfoTest, AFailedWriteIsReportedAndLeavesTheOldFileWhole) {
  // On Linux, writes to /dev/full fail with ENOSPC, as on a full disk.
  EXPECT_FALSE(SaveFileInfo("data", "/dev/full"));

  TempDir dir;
  const std::string path = dir.Child("Print.ini");
  WriteFile(path, "old list");
  // A child whose files may not grow past 4 bytes fails the write half way.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // By default SIGXFSZ kills the process. When it is ignored, a write past the limit returns
    // EFBIG, which the save can notice. The limit is set in the child only, because a lowered hard
    // limit can't normally be raised again.
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {4, 4};
    setrlimit(RLIMIT_FSIZE, &limit);
    // The exit status is inverted: 0 means that the save reported its failure. _exit skips the
    // exit handlers and stream buffers inherited from the test process, which would otherwise run
    // or be flushed twice.
    _exit(SaveFileInfo("a much longer new list", path) ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the failed save was reported as success";
  EXPECT_EQ(ReadFile(path), "old list");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << "temporary file left";
}

TEST(SaveFileInfoTest, AReplacedFileKeepsItsPermissionsAndNoTemporaryIsLeft) {
  TempDir dir;
  const std::string path = dir.Child("restart.ini");
  WriteFile(path, "x");
  // 0640 differs from both mkstemp's 0600 and the 0644 that a common umask gives, so a replacement
  // file with default permissions would be noticed.
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  ASSERT_TRUE(SaveFileInfo("y", path));
  struct stat info;
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  int entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    entries += entry.is_regular_file() ? 1 : 0;
  EXPECT_EQ(entries, 1);
}

TEST(ReadFileInfoTest, ReadsWholeFilesAndLeavesOutputOnFailure) {
  TempDir dir;
  WriteFile(dir.Child("empty"), "");
  WriteFile(dir.Child("binary"), kBinary);
  std::string out = "untouched";
  EXPECT_FALSE(ReadFileInfo(out, dir.Child("missing")));
  EXPECT_EQ(out, "untouched");
  // An empty file is a success that clears the output, which tells it apart from the missing file
  // above, where the output stays as it was.
  EXPECT_TRUE(ReadFileInfo(out, dir.Child("empty")));
  EXPECT_EQ(out, "");
  EXPECT_TRUE(ReadFileInfo(out, dir.Child("binary")));
  EXPECT_EQ(out, kBinary);
}

TEST(AddFileInfoTest, AppendsRunsInOrderWithNulBytes) {
  TempDir dir;
  const std::string path = dir.Child("download.tmp");
  EXPECT_TRUE(AddFileInfo(kBinary.data(), path, static_cast<int>(kBinary.size())));
  EXPECT_TRUE(AddFileInfo("tail", path, 4));
  // Zero and negative lengths succeed and write nothing, so the file ends up with 5 + 4 = 9 bytes.
  EXPECT_TRUE(AddFileInfo("ignored", path, 0));
  EXPECT_TRUE(AddFileInfo("ignored", path, -3));
  EXPECT_EQ(ReadFile(path), kBinary + "tail");
  EXPECT_FALSE(AddFileInfo("x", dir.Child("missing/file"), 1));
  EXPECT_FALSE(AddFileInfo("x", "/dev/full", 1));
}

TEST(DeleteDirectoryTest, RemovesTreesAndFilesButNotLinkTargets) {
  TempDir dir;
  TempDir outside;
  WriteFile(outside.Child("keep"), "keep");
  std::filesystem::create_directories(dir.Child("tillora/cache/sub"));
  WriteFile(dir.Child("tillora/window.ini"), "{}");
  // The link points to a folder outside the tree. A delete that followed it would take "keep"
  // along.
  std::filesystem::create_symlink(outside.path(), dir.Child("tillora/link"));

  EXPECT_TRUE(DeleteDirectory(dir.Child("tillora")));
  EXPECT_FALSE(FileExists(dir.Child("tillora")));
  EXPECT_EQ(ReadFile(outside.Child("keep")), "keep");
  EXPECT_FALSE(DeleteDirectory(dir.Child("tillora")));
}

TEST(Md5Test, DigestsAreUpperCaseHexOfRegularFilesOnly) {
  TempDir dir;
  WriteFile(dir.Child("empty"), "");
  WriteFile(dir.Child("abc"), "abc");
  // These 70005 bytes exceed 64 KiB, so a reader with a buffer up to that size needs more than one
  // pass.
  WriteFile(dir.Child("binary"), std::string(70000, '\0') + kBinary);
  EXPECT_EQ(getFileMd5(dir.Child("empty")), "D41D8CD98F00B204E9800998ECF8427E");
  EXPECT_EQ(getFileMd5(dir.Child("abc")), "900150983CD24FB0D6963F7D28E17F72");
  EXPECT_EQ(getFileMd5(dir.Child("binary")).size(), 32u);
  EXPECT_NE(getFileMd5(dir.Child("binary")), getFileMd5(dir.Child("empty")));
  EXPECT_EQ(getFileMd5(dir.Child("missing")), "");
  EXPECT_EQ(getFileMd5(dir.path()), "");
}

TEST(StringConvertTest, ConvertsBetweenUtf32AndUtf8) {
  EXPECT_EQ(ws2s(L"\u5546\u6237A"), "\xE5\x95\x86\xE6\x88\xB7\x41");
  EXPECT_EQ(s2ws("\xE5\x95\x86\xE6\x88\xB7\x41"), L"\u5546\u6237A");
  // The literal is split because "\xFFb" would be read as one hex escape. 0xFF can't occur in
  // UTF-8 and becomes U+FFFD; the lone surrogate below becomes the same character, encoded as EF
  // BF BD.
  EXPECT_EQ(s2ws("a\xFF" "b"), L"a\uFFFDb");
  EXPECT_EQ(ws2s(std::wstring{L'a', static_cast<wchar_t>(0xD800), L'b'}), "a\xEF\xBF\xBD" "b");
  // Conversion stops at the first NUL in both directions, even when the string's length goes past
  // it.
  EXPECT_EQ(s2ws(std::string("ab\0cd", 5)), L"ab");
  EXPECT_EQ(ws2s(std::wstring(L"ab\0cd", 5)), "ab");
}

TEST(JoinPathTest, AddsOrRemovesOneSeparator) {
  using client::file_util::JoinPath;
  // An empty side gives the other side unchanged. If both sides bring a separator, exactly one is
  // dropped: "a//" and "//b" have four between them and keep three.
  const struct {
    const char* first;
    const char* second;
    const char* joined;
  } cases[] = {{"", "", ""},         {"", "x", "x"},       {"x", "", "x"},          {"a", "b", "a/b"},
               {"a/", "/b", "a/b"},  {"a/", "b", "a/b"},   {"a", "/b", "a/b"},      {"a//", "//b", "a///b"}};
  for (const auto& c : cases)
    EXPECT_EQ(JoinPath(c.first, c.second), c.joined) << c.first << " + " << c.second;
}

TEST(GeometryTest, ConversionsFloor) {
  EXPECT_EQ(client::LogicalToDevice(3, 1.5f), 4);
  // -4.5 becomes -5, where truncation towards zero would give -4. Flooring rounds the same way on
  // both sides of the origin.
  EXPECT_EQ(client::LogicalToDevice(-3, 1.5f), -5);
  EXPECT_EQ(client::DeviceToLogical(5, 2.0f), 2);
  EXPECT_EQ(client::DeviceToLogical(-5, 2.0f), -3);
  // A scale of zero or below leaves the value unchanged instead of dividing by it.
  EXPECT_EQ(client::DeviceToLogical(7, 0.0f), 7);
  EXPECT_EQ(client::DeviceToLogical(7, -1.0f), 7);
  // Each field is floored by itself: 1.5, 3, 4.5 and -4.5 become 1, 3, 4 and -5.
  EXPECT_EQ(client::LogicalToDevice(CefRect(1, 2, 3, -3), 1.5f), CefRect(1, 3, 4, -5));
}

TEST(ResourceTest, OutsideABundleResourcesAreBesideTheExecutable) {
  std::string dir;
  ASSERT_TRUE(client::GetResourceDir(dir));
  EXPECT_EQ(dir.find('\0'), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(dir + "/shell_tests"));

  // Loading appends to the string, so the 7 bytes already there must survive in front of the data.
  std::string data = "prefix:";
  EXPECT_TRUE(client::LoadBinaryResource("shell_tests", data));
  EXPECT_GT(data.size(), 7u);
  EXPECT_EQ(data.compare(0, 7, "prefix:"), 0);
  // Absolute, empty and climbing names are refused. In "a/../../x" the first ".." only cancels
  // "a"; the second leaves the folder.
  for (const char* refused : {"/etc/passwd", "../shell_tests", "a/../../x", "", ".."}) {
    std::string out;
    EXPECT_FALSE(client::LoadBinaryResource(refused, out)) << refused;
  }
  std::string missing;
  EXPECT_FALSE(client::LoadBinaryResource("no-such-resource", missing));
}

}  // namespace
