/*
 * Runs the updater against a local HTTP server and a temporary bundle folder, then compares the
 * files on disk and the requests the server saw. A test first puts installed files in place, then
 * describes the offered ones with Offer, which also registers their content with the server. Run
 * publishes the list and calls the updater, and the checks follow as soon as it returns. The last
 * test needs no server and looks at the settings alone.
 */
#include "services/hotupdate/hot_update.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "shell/md5_util.h"
#include "tests/support/http_fixture.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace {

using test_support::HttpFixture;
using test_support::FileExists;
using test_support::ReadFile;
using test_support::WriteFile;

struct Entry {
  std::string name, md5, address, path;
};

// Builds the list by plain concatenation without XML escaping, so the values must not contain
// markup characters. The extra element at the end is one that describes no file.
std::string List(const std::vector<Entry>& entries) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<update>\n";
  for (const Entry& e : entries) {
    xml += "  <updatesection><name>" + e.name + "</name><md5>" + e.md5 + "</md5><address>" + e.address +
           "</address><path>" + e.path + "</path></updatesection>\n";
  }
  return xml + "  <other/>\n</update>\n";
}

std::string Lower(std::string text) {
  // The parameter is unsigned char because tolower is undefined for negative values other than
  // EOF.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

class HotUpdateTest : public testing::Test {
 protected:
  HotUpdateTest() { std::filesystem::create_directories(resources_); }

  // Takes the digest through a scratch file, since getFileMd5 reads from disk. The file lies
  // outside Resources and is removed again, so it shows up neither in Files() nor in a count of
  // the bundle's entries.
  std::string Md5(const std::string& content) {
    const std::string file = bundle_.Child("digest");
    WriteFile(file, content);
    const std::string digest = getFileMd5(file);
    std::filesystem::remove(file);
    return digest;
  }
  // A file the server offers at /files/<name>.
  Entry Offer(const std::string& name, const std::string& content, const std::string& path = "resources/app") {
    server_.Set("/files/" + name, {200, "text/plain", content});
    return {name, Md5(content), server_.Url("/files/" + name), path};
  }
  // Publishes the list last, after the offers in the argument have registered their files. A piece
  // other than 0 is handed to the server for the list's answer alone.
  void Run(const std::vector<Entry>& entries, size_t piece = 0) {
    server_.Set(HotUpdate::kListPath, {200, "text/xml", List(entries), piece});
    HotUpdateSettings settings;
    settings.base_address = server_.Url("/");
    settings.resource_dir = resources_;
    settings.connect_timeout_ms = 2000;
    // Tight limits let the stalled download fail soon instead of holding up the test.
    settings.low_speed_time_s = 1;
    settings.low_speed_limit = 1000;
    HotUpdate::GetMD5List(settings);
  }
  // Every file under Resources, relative to it.
  std::vector<std::string> Files() {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(resources_)) {
      if (!entry.is_directory())
        files.push_back(std::filesystem::relative(entry.path(), resources_).string());
    }
    // Directory iteration has no defined order, so the names are sorted before they are compared.
    std::sort(files.begin(), files.end());
    return files;
  }

  test_support::TempDir bundle_;
  // Initialised from bundle_, so it has to stay declared after it.
  const std::string resources_ = bundle_.Child("Contents/Resources");
  HttpFixture server_;
};

TEST_F(HotUpdateTest, InstallsWhatIsMissingOrOldAndLeavesWhatIsCurrent) {
  std::filesystem::create_directories(resources_ + "/app");
  WriteFile(resources_ + "/app/current.js", "current");
  WriteFile(resources_ + "/app/old.js", "old");
  Entry current = Offer("current.js", "current");
  current.md5 = Lower(current.md5);  // a lower-case list must not download everything again
  Run({Offer("new.js", "new", "resources/app/static/js"), current, Offer("old.js", "new version")});

  EXPECT_EQ(ReadFile(resources_ + "/app/static/js/new.js"), "new");
  EXPECT_EQ(ReadFile(resources_ + "/app/old.js"), "new version");
  // current.js is absent from the requests: its digest matched the installed file, so it was not
  // fetched.
  EXPECT_EQ(server_.Requests(),
            (std::vector<std::string>{HotUpdate::kListPath, "/files/new.js", "/files/old.js"}));
  EXPECT_EQ(Files(), (std::vector<std::string>{"app/current.js", "app/old.js", "app/static/js/new.js"}));
}

// Covers three failures in one run: content that differs from the listed digest, a path the server
// does not know, and an address that is not a web address.
TEST_F(HotUpdateTest, ADownloadThatDoesNotCarryTheListedDigestChangesNothing) {
  std::filesystem::create_directories(resources_ + "/app");
  WriteFile(resources_ + "/app/page.js", "installed");
  WriteFile(bundle_.Child("local.js"), "from disk");
  Entry mismatching = Offer("page.js", "served");
  mismatching.md5 = Md5("what the list promised");
  Entry missing{"gone.js", Md5("gone"), server_.Url("/files/gone.js"), "resources/app"};  // answered 404
  Entry not_web{"local.js", Md5("from disk"), "file://" + bundle_.Child("local.js"), "resources/app"};
  Run({mismatching, missing, not_web});

  EXPECT_EQ(ReadFile(resources_ + "/app/page.js"), "installed");
  EXPECT_EQ(Files(), (std::vector<std::string>{"app/page.js"})) << "no error page, no temporary file";
}

// Each pair breaks one rule: the path must begin with the exact folder "resources" and have no
// empty, dot or backslash parts, and the name must be a single plain component.
TEST_F(HotUpdateTest, SectionsOutsideTheResourcesFolderOrWithoutAPlainNameAreSkipped) {
  const std::vector<std::pair<std::string, std::string>> bad = {
      {"app", "a.js"},                {"Resources/app", "a.js"},  {"resourcesX/app", "a.js"},
      {"/resources/app", "a.js"},     {"resources/../..", "a.js"}, {"resources/app/..", "a.js"},
      {"resources//app", "a.js"},     {"resources/./app", "a.js"}, {"resources/app\\..", "a.js"},
      {"resources/app/", "a.js"},     {"app/resources", "a.js"},   {"resources/app", "../a.js"},
      {"resources/app", "x/a.js"},    {"resources/app", "x\\a.js"}, {"resources/app", ".."},
      {"resources/app", ""},
  };
  std::vector<Entry> entries;
  for (const auto& [path, name] : bad)
    entries.push_back({name, Md5("x"), server_.Url("/files/x"), path});
  // "resources" alone is a valid path, as the test with small pieces shows, so the empty digest is
  // what counts here.
  entries.push_back({"a.js", "", server_.Url("/files/x"), "resources"});  // no digest
  Run(entries);
  // The list is the sole request, so the sections are dropped before a download starts.
  EXPECT_EQ(server_.Requests(), (std::vector<std::string>{HotUpdate::kListPath}));
  EXPECT_TRUE(Files().empty());
  // The two entries are Contents and Contents/Resources. A path that climbed out of the folder
  // would add a third.
  EXPECT_EQ(std::distance(std::filesystem::recursive_directory_iterator(bundle_.path()), {}), 2)
      << "nothing beside Contents/Resources";
}

TEST_F(HotUpdateTest, AListThatArrivesInSmallPiecesIsReadWhole) {
  // With 7 bytes at a time, a tag such as <updatesection>, 15 characters long, is spread over at
  // least three pieces.
  Run({Offer("one.js", "1"), Offer("two.js", "2", "resources")}, 7);
  EXPECT_EQ(Files(), (std::vector<std::string>{"app/one.js", "two.js"}));
  EXPECT_EQ(server_.Requests().size(), 3u);
}

TEST_F(HotUpdateTest, AStalledDownloadIsGivenUpAndTheOthersGoOn) {
  std::filesystem::create_directories(resources_ + "/app");
  WriteFile(resources_ + "/app/slow.js", "old");
  server_.Set("/files/slow.js", {200, "text/plain", "new content", 0, true});
  // The slow entry is written out by hand because Offer would replace the stalling answer with a
  // normal one. It comes first, so fast.js shows that the run continues after the failure.
  Run({{"slow.js", Md5("new content"), server_.Url("/files/slow.js"), "resources/app"}, Offer("fast.js", "f")});
  EXPECT_EQ(ReadFile(resources_ + "/app/slow.js"), "old");
  EXPECT_EQ(Files(), (std::vector<std::string>{"app/fast.js", "app/slow.js"}));
}

// The inner block ends the first override before the second one removes the variable.
TEST(HotUpdateSettingsTest, TheEnvironmentOverridesTheBundlesUpdateServer) {
  {
    test_support::ScopedEnv base(HotUpdate::kBaseAddressEnvironment, "https://files.example.com");
    EXPECT_EQ(HotUpdate::BundleSettings().base_address, "https://files.example.com");
  }
  test_support::ScopedEnv none(HotUpdate::kBaseAddressEnvironment, std::nullopt);
  EXPECT_EQ(HotUpdate::BundleSettings().base_address, "") << "the test program has no Info.plist";
  EXPECT_FALSE(HotUpdate::BundleSettings().resource_dir.empty());
}

}  // namespace
