/*
 * Checks which folders and bundle values the platform layer reports. Environment variables are
 * changed for one scope at a time and the answers must follow at once, so the lookups may not keep
 * an earlier result. Where nothing can be found, the answer is an empty string and not an error.
 */
#include <gtest/gtest.h>

#include "platform/desktop/bundle.h"
#include "platform/desktop/user_folders.h"
#include "platform/process/executable_path.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace {

using platform::desktop::ApplicationSupportDirectory;
using test_support::ScopedEnv;

TEST(PlacesTest, ApplicationSupportFollowsXdgThenHome) {
  {
    // The trailing slash is dropped: "/data/home/" becomes "/data/home", so callers can append
    // "/name".
    ScopedEnv xdg("XDG_DATA_HOME", "/data/home/");
    ScopedEnv home("HOME", "/home/merchant");
    EXPECT_EQ(ApplicationSupportDirectory(), "/data/home");
  }
  {
    // A relative value is skipped as if it were unset, and the folder is built from HOME instead.
    ScopedEnv xdg("XDG_DATA_HOME", "relative/ignored");
    ScopedEnv home("HOME", "/home/merchant");
    EXPECT_EQ(ApplicationSupportDirectory(), "/home/merchant/.local/share");
  }
  {
    ScopedEnv xdg("XDG_DATA_HOME", std::nullopt);
    ScopedEnv home("HOME", std::nullopt);
    EXPECT_EQ(ApplicationSupportDirectory(), "");
  }
}

TEST(PlacesTest, LocalLibraryCanBeMovedForTests) {
  {
    // Unset explicitly, because the surroundings of the test run may have set it.
    ScopedEnv library(platform::desktop::kLocalLibraryEnvironment, std::nullopt);
    EXPECT_EQ(platform::desktop::LocalLibraryDirectory(), "/usr/local/share");
    // The folder fontconfig reads, in its own spelling.
    EXPECT_EQ(platform::desktop::LocalFontsDirectory(), "/usr/local/share/fonts");
  }
  ScopedEnv library(platform::desktop::kLocalLibraryEnvironment, "/tmp/lib");
  EXPECT_EQ(platform::desktop::LocalLibraryDirectory(), "/tmp/lib");
  EXPECT_EQ(platform::desktop::LocalFontsDirectory(), "/tmp/lib/fonts");
}

TEST(PlacesTest, TheTestBinaryIsNotBundled) {
  const std::string exe = platform::process::ExecutablePath();
  ASSERT_FALSE(exe.empty());
  // Outside a bundle the executable's own folder is the answer, so "/a/b/test" would give "/a/b".
  EXPECT_EQ(platform::desktop::MainBundlePath(), exe.substr(0, exe.rfind('/')));
  EXPECT_FALSE(platform::desktop::IsRunningFromBundle());
}

TEST(PlacesTest, PlistStringsAreReadByKey) {
  test_support::TempDir dir;
  const std::string plist = dir.Child("Info.plist");
  test_support::WriteFile(plist,
                          "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
                          "<key>CFBundleName</key><string>tillora</string>"
                          "<key>Flag</key><true/>"
                          "<key>CFBundleVersion</key><string>3.2.1</string>"
                          "</dict></plist>");
  EXPECT_EQ(platform::desktop::ReadPlistString(plist, "CFBundleVersion"), "3.2.1");
  // Flag holds no string. The lookup must stop there and not run on to the next string element,
  // which would give "3.2.1".
  EXPECT_EQ(platform::desktop::ReadPlistString(plist, "Flag"), "");
  EXPECT_EQ(platform::desktop::ReadPlistString(plist, "Missing"), "");
  EXPECT_EQ(platform::desktop::ReadPlistString(dir.Child("none.plist"), "CFBundleVersion"), "");
}

}  // namespace
