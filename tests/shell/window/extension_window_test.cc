#include <gtest/gtest.h>

#include "include/cef_extension_handler.h"
#include "platform/desktop/application.h"
#include "tests/shell/window/window_road_fixture.h"
#include "tests/support/display_tools.h"
#include "tests/support/wait_until.h"

namespace window_road_test {
namespace {

using test_support::RunMainLoopUntil;

// An extension with a browser-action page, loaded by the command line.
class ExtensionWindowTest : public WindowRoadTest {
 protected:
  ExtensionWindowTest() {
    test_support::WriteFile(extension_.Child("manifest.json"),
                            R"({"name":"tool","version":"1","browser_action":{"default_popup":"popup.html"}})");
    test_support::WriteFile(extension_.Child("popup.html"), "<title>Popup</title>");
  }
  std::vector<const char*> Switches() const override { return {load_switch_.c_str()}; }

  // The root windows with a native window, extension windows apart.
  std::pair<int, std::vector<scoped_refptr<client::RootWindow>>> RootWindows() const {
    int normal = 0;
    std::vector<scoped_refptr<client::RootWindow>> extension_windows;
    for (platform::desktop::Window* window : platform::desktop::Application::sharedApplication()->windows()) {
      scoped_refptr<client::RootWindow> root_window = client::RootWindow::GetForNSWindow(window);
      if (root_window && root_window->WithExtension())
        extension_windows.push_back(root_window);
      else if (root_window)
        ++normal;
    }
    return {normal, extension_windows};
  }

  test_support::TempDir extension_;
  const std::string load_switch_ = "--load-extension=" + extension_.path();
};

TEST_F(ExtensionWindowTest, AnExtensionGetsOneWindow) {
  scoped_refptr<client::RootWindow> main_window = Open(PageConfig());
  ASSERT_TRUE(WaitForBrowser(main_window));
  // The main window's request context loads the extension, which opens its
  // window.
  ASSERT_TRUE(RunMainLoopUntil([&] { return RootWindows().second.size() == 1; }));
  scoped_refptr<client::RootWindow> extension_window = RootWindows().second[0];
  ASSERT_TRUE(WaitForBrowser(extension_window));
  CefRefPtr<CefExtension> extension = extension_window->GetBrowser()->GetHost()->GetExtension();
  ASSERT_NE(extension, nullptr);
  const std::string popup = "chrome-extension://" + extension->GetIdentifier().ToString() + "/popup.html";
  ASSERT_TRUE(RunMainLoopUntil(
      [&] { return extension_window->GetBrowser()->GetMainFrame()->GetURL().ToString() == popup; }));
  EXPECT_TRUE(manager()->HasRootWindowAsExtension(extension));

  manager()->AddExtension(extension);  // Known already: nothing opens.
  scoped_refptr<client::RootWindow> second = Open(PageConfig());  // Its window exists already.
  ASSERT_TRUE(WaitForBrowser(second));
  EXPECT_EQ(RootWindows().first, 2);
  EXPECT_EQ(RootWindows().second.size(), 1u);
  ASSERT_TRUE(test_support::WaitOnDisplay([&] { return Mac(second)->window()->isKeyWindow(); }));
  EXPECT_TRUE(manager()->GetActiveBrowser()->IsSame(second->GetBrowser()));
  // Extension windows never become the active one, key as they may be.
  extension_window->Show(client::RootWindow::ShowNormal);
  Mac(extension_window)->window()->makeKeyWindow();
  ASSERT_TRUE(test_support::WaitOnDisplay([&] { return Mac(extension_window)->window()->isKeyWindow(); }));
  EXPECT_TRUE(manager()->GetActiveBrowser()->IsSame(second->GetBrowser()));
}

TEST_F(ExtensionWindowTest, TheActiveBrowserForAnExtension) {
  CefRefPtr<CefRequestContext> context = manager()->GetRequestContext(nullptr);
  auto* handler = dynamic_cast<CefExtensionHandler*>(context->GetHandler().get());
  ASSERT_NE(handler, nullptr);
  // No active browser, and nobody asking from an extension: no extension to name.
  EXPECT_EQ(handler->GetActiveBrowser(nullptr, nullptr, false), nullptr);
  scoped_refptr<client::RootWindow> main_window = Open(PageConfig());
  ASSERT_TRUE(WaitForBrowser(main_window));
  EXPECT_TRUE(handler->GetActiveBrowser(nullptr, nullptr, false)->IsSame(main_window->GetBrowser()));
  // The extension's window opens on its own; closing every window before it
  // is there would leave it open.
  EXPECT_TRUE(RunMainLoopUntil([&] { return RootWindows().second.size() == 1; }));
}

class ExtensionPerBrowserTest : public ExtensionWindowTest {
 protected:
  std::vector<const char*> Switches() const override {
    return {load_switch_.c_str(), "--request-context-per-browser"};
  }
};

TEST_F(ExtensionPerBrowserTest, ExtensionsAreNotLoadedIntoContextsPerBrowser) {
  scoped_refptr<client::RootWindow> main_window = Open(PageConfig());
  ASSERT_TRUE(WaitForBrowser(main_window));
  ASSERT_TRUE(RunMainLoopUntil([&] { return Mac(main_window)->window()->title() == "Page"; }));
  EXPECT_TRUE(RootWindows().second.empty());
}

}  // namespace
}  // namespace window_road_test
