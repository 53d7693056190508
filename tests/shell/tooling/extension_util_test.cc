/*
 * Checks how extension paths are classed as internal, how origins and popup URLs are built, and
 * how real extensions load. The first two need no browser: they call the helpers on plain strings
 * and on a fake extension that carries just a manifest. The load tests go through the global
 * request context, with a recorder that collects the result while the main loop runs. One of them
 * then serves the loaded extension's popup through the fixture's resource manager.
 */
#include "shell/extension_util.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "include/cef_path_util.h"
#include "tests/shell/tooling/tooling_fixture.h"
#include "tests/support/extension_recorder.h"
#include "tests/support/wait_until.h"

namespace {

using namespace client::extension_util;
using test_support::ExtensionRecorder;
using test_support::RunMainLoopUntil;
using tooling_test::ToolingTest;

std::string ResourcesPrefix() {
  CefString resources;
  EXPECT_TRUE(CefGetPath(PK_DIR_RESOURCES, resources));
  return resources.ToString() + "/";
}

// Whole path components decide, not a bare string prefix: "set_page_color/popup" is internal,
// while "set_page_color_old" is not although it begins with the same letters. A path with ".." is
// refused even when it starts inside an internal extension, and the resource folder itself and the
// empty path are not extensions.
TEST(ExtensionUtilTest, InternalExtensionsAreThoseOfTheResources) {
  const std::string resources = ResourcesPrefix();
  const struct {
    std::string path;
    bool internal;
  } cases[] = {
      {resources + "set_page_color", true},
      {resources + "set_page_color/popup", true},
      {"set_page_color", true},
      {"set_page_color/popup", true},
      {resources + "set_page_color_old", false},
      {"/tmp/set_page_color", false},
      {resources + "set_page_color/../other", false},
      {"set_page_color/..", false},
      {resources, false},
      {"", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IsInternalExtension(c.path), c.internal) << c.path;
}

class FakeExtension : public CefExtension {
 public:
  explicit FakeExtension(CefRefPtr<CefDictionaryValue> manifest) : manifest_(manifest) {}
  CefString GetIdentifier() override { return "abc"; }
  CefString GetPath() override { return "/x"; }
  CefRefPtr<CefDictionaryValue> GetManifest() override { return manifest_; }

 private:
  CefRefPtr<CefDictionaryValue> manifest_;
  IMPLEMENT_REFCOUNTING(FakeExtension);
};

// Gives three shapes of manifest: a popup name, an empty popup name, and, for null, no
// "browser_action" at all. The last two must both lead to an empty URL.
CefRefPtr<CefDictionaryValue> ManifestWithPopup(const char* popup) {
  CefRefPtr<CefDictionaryValue> manifest = CefDictionaryValue::Create();
  if (popup) {
    CefRefPtr<CefDictionaryValue> browser_action = CefDictionaryValue::Create();
    browser_action->SetString("default_popup", popup);
    manifest->SetDictionary("browser_action", browser_action);
  }
  return manifest;
}

TEST(ExtensionUtilTest, OriginsAndPopupUrls) {
  EXPECT_EQ(GetExtensionOrigin("abc"), "chrome-extension://abc/");
  EXPECT_EQ(GetExtensionURL(new FakeExtension(ManifestWithPopup("popup.html"))), "chrome-extension://abc/popup.html");
  EXPECT_EQ(GetExtensionURL(new FakeExtension(ManifestWithPopup(""))), "");
  EXPECT_EQ(GetExtensionURL(new FakeExtension(ManifestWithPopup(nullptr))), "");
  EXPECT_EQ(GetExtensionURL(new FakeExtension(nullptr)), "");
}

class ExtensionLoadTest : public ToolingTest {
 protected:
  // Loads from another thread, as the manager's start-up may.
  CefRefPtr<CefExtension> LoadFrom(const std::string& path) {
    CefRefPtr<ExtensionRecorder> recorder = new ExtensionRecorder();
    // The lambda captures locals by reference, which holds because join() ends the thread before
    // they go. Joining only ends the call itself; its outcome is awaited on the main loop below.
    std::thread([&] { LoadExtension(CefRequestContext::GetGlobalContext(), path, recorder); }).join();
    EXPECT_TRUE(RunMainLoopUntil([&] { return recorder->done(); }));
    EXPECT_EQ(recorder->failed, ERR_NONE);
    return recorder->loaded;
  }
};

TEST_F(ExtensionLoadTest, InternalExtensionsTakeTheirManifestAndContentFromTheResources) {
  const std::string path = ResourcesPrefix() + "set_page_color";
  CefRefPtr<CefExtension> extension = LoadFrom(path);
  ASSERT_TRUE(extension);
  EXPECT_EQ(extension->GetPath().ToString(), path);
  EXPECT_EQ(extension->GetManifest()->GetString("name").ToString(), "Set Page Color");
  EXPECT_EQ(GetExtensionURL(extension), GetExtensionOrigin(extension->GetIdentifier()) + "popup.html");

  // The extension is registered with the resource manager before its popup is loaded, so that the
  // load below can be answered from the resource folder.
  AddInternalExtensionToResourceManager(extension, manager_);
  const std::string popup = Load(GetExtensionURL(extension));
  EXPECT_EQ(popup, Parsed(Resource("extensions/set_page_color/popup.html")));
  EXPECT_EQ(LastOutcome(), 200);
}

TEST_F(ExtensionLoadTest, OtherExtensionsAreReadFromTheirFolder) {
  test_support::TempDir dir;
  // "browser_action" is present but names no popup, so the URL checked at the end is empty even
  // though the extension loaded.
  test_support::WriteFile(dir.Child("manifest.json"), R"({"name": "Outside", "browser_action": {}})");
  CefRefPtr<CefExtension> extension = LoadFrom(dir.path());
  ASSERT_TRUE(extension);
  EXPECT_EQ(extension->GetManifest()->GetString("name").ToString(), "Outside");
  EXPECT_EQ(GetExtensionURL(extension), "");
}

}  // namespace
