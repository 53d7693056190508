/*
 * Checks how WindowHelper keeps window geometry and a restart flag in two JSON files, using real
 * files in a temporary folder. The environment points the data home there, the tests put documents
 * in place or let the helper write them, and the answers are compared. Tables pin down which input
 * is accepted and which falls back to the defaults: state 2 with zero geometry, or false for the
 * flag.
 */
#include "shell/window_helper.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace {

using test_support::ReadFile;
using test_support::WriteFile;

class WindowHelperTest : public testing::Test {
 protected:
  WindowHelperTest() : xdg_("XDG_DATA_HOME", support_.path()) {
    std::filesystem::create_directory(support_.Child("tillora"));
  }
  std::string DataFile(const char* name) { return support_.Child(std::string("tillora/") + name); }

  // Members are built in this order: support_ supplies the path, xdg_ puts it in the environment,
  // and only then is helper_ made. With helper_ first, it would be built under the outer
  // environment.
  test_support::TempDir support_;
  test_support::ScopedEnv xdg_;
  WindowHelper helper_;
};

TEST_F(WindowHelperTest, DataFolderIsInApplicationSupport) {
  EXPECT_EQ(helper_.GetCachePath(), support_.Child("tillora"));
}

TEST_F(WindowHelperTest, WindowIniDocuments) {
  // Numbers convert leniently: 1.9 becomes 1, -1.9 becomes -1 and true becomes 1. A string, array
  // or object in x drops the whole document to the defaults, and so does 4294967296, which is 2^32
  // and too large for a 32-bit int. A bare null differs from other bad input: state is 0, not 2.
  const struct {
    const char* text;  // nullptr: no file
    WindowCollection expected;
  } cases[] = {
      {nullptr, {0, 0, 0, 0, 2}},
      {"", {0, 0, 0, 0, 2}},
      {"{\"state\":1}", {0, 0, 0, 0, 1}},
      {"{\"x\":10,\"y\":-20,\"width\":800,\"height\":600,\"state\":3,\"extra\":\"ok\"}", {10, -20, 800, 600, 3}},
      {"// saved by the page\n{\"x\":1.9,\"y\":-1.9,\"state\":true}", {1, -1, 0, 0, 1}},
      {"{\"x\":\"10\"}", {0, 0, 0, 0, 2}},
      {"{\"x\":[1]}", {0, 0, 0, 0, 2}},
      {"{\"x\":{}}", {0, 0, 0, 0, 2}},
      {"{\"x\":4294967296}", {0, 0, 0, 0, 2}},
      {"{\"x\":1e300}", {0, 0, 0, 0, 2}},
      {"[1,2]", {0, 0, 0, 0, 2}},
      {"42", {0, 0, 0, 0, 2}},
      {"\"text\"", {0, 0, 0, 0, 2}},
      {"null", {0, 0, 0, 0, 0}},
      {"{broken", {0, 0, 0, 0, 2}},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(DataFile("window.ini"));
    if (c.text)
      WriteFile(DataFile("window.ini"), c.text);
    const WindowCollection got = helper_.GetWindowsCollection();
    const std::string label = c.text ? c.text : "(no file)";
    EXPECT_EQ(got.x, c.expected.x) << label;
    EXPECT_EQ(got.y, c.expected.y) << label;
    EXPECT_EQ(got.width, c.expected.width) << label;
    EXPECT_EQ(got.height, c.expected.height) << label;
    EXPECT_EQ(got.state, c.expected.state) << label;
  }
}

// Deeper than the JSON reader goes: reading them used to end the process.
TEST_F(WindowHelperTest, StateFilesNestedTooDeepToReadCountAsBad) {
  // Both texts begin with a good value, so the expected 2 and false also show that nothing read
  // before the failure is kept.
  WriteFile(DataFile("window.ini"), "{\"state\":1,\"x\":" + std::string(2000, '['));
  WriteFile(DataFile("restart.ini"), "{\"restart\":1,\"x\":" + std::string(2000, '{'));
  EXPECT_EQ(helper_.GetWindowsCollection().state, 2);
  EXPECT_FALSE(helper_.GetWillClean());
}

TEST_F(WindowHelperTest, StateJsonIsCompactWithSortedKeys) {
  EXPECT_EQ(helper_.GetWindowsStateJson(), "{\"height\":0,\"state\":2,\"width\":0,\"x\":0,\"y\":0}");
  const std::string stored = "{ \"y\": 5, \"x\": 4, \"width\": 300, \"height\": 200, \"state\": 1 }";
  ASSERT_TRUE(helper_.SaveWindowsStateJson(stored));
  // Saving keeps the text byte for byte, blanks and key order included; the compact, sorted form
  // appears only on reading.
  EXPECT_EQ(ReadFile(DataFile("window.ini")), stored);
  EXPECT_EQ(helper_.GetWindowsStateJson(), "{\"height\":200,\"state\":1,\"width\":300,\"x\":4,\"y\":5}");
}

TEST_F(WindowHelperTest, RestartIniDocuments) {
  // Nonzero numbers and true count as set, but the string "1" does not.
  const struct {
    const char* text;
    bool clean;
  } cases[] = {
      {nullptr, false},           {"", false},
      {"{\"restart\":1}", true},  {"{\"restart\":2}", true},
      {"{\"restart\":0}", false}, {"{\"restart\":true}", true},
      {"{\"restart\":\"1\"}", false}, {"{}", false},
      {"null", false},            {"[1]", false},
      {"garbage", false},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(DataFile("restart.ini"));
    if (c.text)
      WriteFile(DataFile("restart.ini"), c.text);
    EXPECT_EQ(helper_.GetWillClean(), c.clean) << (c.text ? c.text : "(no file)");
  }
}

TEST_F(WindowHelperTest, SetWillCleanWritesTheExactDocument) {
  helper_.SetWillClean(1);
  EXPECT_EQ(ReadFile(DataFile("restart.ini")), "{\"restart\":1}");
  EXPECT_TRUE(helper_.GetWillClean());
  helper_.SetWillClean(0);
  EXPECT_EQ(ReadFile(DataFile("restart.ini")), "{\"restart\":0}");
}

TEST_F(WindowHelperTest, WithoutTheDataFolderNothingIsWritten) {
  std::filesystem::remove_all(support_.Child("tillora"));
  helper_.SetWillClean(0);
  EXPECT_FALSE(helper_.SaveWindowsStateJson("{}"));
  EXPECT_FALSE(test_support::FileExists(support_.Child("tillora")));
}

TEST(WindowHelperNoHomeTest, AnUnknownApplicationSupportFolderGivesNoPaths) {
  // The fixture would set XDG_DATA_HOME, so this test stands outside it and prepares the
  // environment before it makes the helper.
  test_support::ScopedEnv xdg("XDG_DATA_HOME", std::nullopt);
  test_support::ScopedEnv home("HOME", std::nullopt);
  WindowHelper helper;
  EXPECT_EQ(helper.GetCachePath(), "");
  EXPECT_FALSE(helper.SaveWindowsStateJson("{}"));
  EXPECT_FALSE(helper.GetWillClean());
  EXPECT_EQ(helper.GetWindowsCollection().state, 2);
}

}  // namespace
