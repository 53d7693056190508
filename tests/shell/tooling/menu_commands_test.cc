// The test menu's actions as the application sends them: each reaches its
// command, which does its work on the key window's browser. The page of that
// browser reports to the test's HTTP fixture whatever the commands make it
// open, prompt or show.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>

#include "include/cef_trace.h"
#include "include/test/cef_framework_testing.h"
#include "platform/desktop/application.h"
#include "platform/desktop/file_dialog.h"
#include "platform/desktop/text_field.h"
#include "shell/client_app_delegate.h"
#include "shell/root_window_config.h"
#include "shell/root_window_mac.h"
#include "shell/root_window_manager.h"
#include "tests/shell/support/application_context.h"
#include "tests/support/http_fixture.h"
#include "tests/support/print_dialog.h"
#include "tests/support/wait_until.h"

namespace {

using platform::desktop::FileDialogAnswer;
using platform::desktop::FileDialogRequest;
using test_support::RunMainLoopUntil;

// Whatever the commands make it do with a window, a prompt or an alert, the
// page reports as "/call?<what>".
const char kPage[] = R"(<html><body><script>
function report(what) { fetch('/call?' + encodeURIComponent(what)); }
window.open = function (url) { report('open ' + url); return null; };
window.prompt = function (label, value) { report('prompt ' + label + ' ' + value); return null; };
window.alert = function (text) { report('alert ' + text); };
report('ready');
</script></body></html>)";

class MenuCommandsTest : public testing::Test {
 protected:
  MenuCommandsTest() {
    http_.Set("/page", {200, "text/html", kPage});
    http_.Set("/new", {200, "text/html", "<title>new window</title>"});
  }

  void SetUp() override {
    ASSERT_TRUE(application_.initialized());
    client::RootWindowMac::SetHotUpdateForTesting(&NoUpdate);
    platform::desktop::Application::sharedApplication()->setDelegate(&delegate_);
    platform::desktop::SetFileDialogHook([this](const FileDialogRequest& request) {
      file_dialogs_.push_back(request);
      return FileDialogAnswer();
    });
    client::RootWindowConfig config;
    config.with_controls = false;
    config.url = http_.Url("/page");
    main_window_ = application_.manager()->CreateRootWindow(config);
    ASSERT_TRUE(RunMainLoopUntil([&] { return main_window_->GetBrowser() != nullptr; }));
    // The first load waits for a web process to start, which a loaded
    // machine under the sanitizers makes slow.
    ASSERT_TRUE(RunMainLoopUntil([&] { return Calls("ready") > 0; }, std::chrono::seconds(90)));
  }

  void TearDown() override {
    platform::desktop::SetFileDialogHook(nullptr);
    platform::desktop::Application::sharedApplication()->setDelegate(nullptr);
    client::RootWindowMac::SetHotUpdateForTesting(nullptr);
  }

  static void NoUpdate() {}

  CefRefPtr<CefBrowser> browser() const { return main_window_->GetBrowser(); }

  // The main window's page once more, loaded and ready.
  bool ShowPage() {
    const size_t ready = Calls("ready");
    browser()->GetMainFrame()->LoadURL(http_.Url("/page"));
    return RunMainLoopUntil([&] { return Calls("ready") > ready; }, std::chrono::seconds(30));
  }
  // How often the page reported `what`.
  size_t Calls(const std::string& what) {
    const std::vector<std::string> requests = http_.Requests();
    return std::count_if(requests.begin(), requests.end(),
                         [&](const std::string& request) { return request == "/call?" + Encoded(what); });
  }
  // `what` as the page's encodeURIComponent writes it.
  static std::string Encoded(const std::string& what) {
    static const char kKept[] = "-_.!~*'()";
    std::string out;
    for (unsigned char c : what) {
      if (std::isalnum(c) || std::strchr(kKept, c)) {
        out += static_cast<char>(c);
      } else {
        char escaped[4];
        std::snprintf(escaped, sizeof(escaped), "%%%02X", c);
        out += escaped;
      }
    }
    return out;
  }
  bool WaitForCall(const std::string& what) {
    return RunMainLoopUntil([&] { return Calls(what) > 0; });
  }
  bool Shows(const std::string& url) {
    return RunMainLoopUntil([&] { return browser()->GetMainFrame()->GetURL().ToString() == url; });
  }
  bool Zoomed(double level) {
    return RunMainLoopUntil([&] { return std::abs(browser()->GetHost()->GetZoomLevel() - level) < 1e-9; });
  }
  // The print dialog comes up and is answered with a cancel, as a person
  // would close it; left open, it would hold the main loop in its own.
  static bool CancelsPrintDialog() {
    test_support::PrintDialogAnswer cancel("");
    return RunMainLoopUntil([&] { return cancel.answered(); });
  }
  bool OffersToSave(const std::string& file) {
    return RunMainLoopUntil([&] {
      return std::any_of(file_dialogs_.begin(), file_dialogs_.end(),
                         [&](const FileDialogRequest& dialog) { return dialog.default_path == file; });
    });
  }

  test_support::HttpFixture http_;
  shell_test::ApplicationContext application_{{"--url=" + http_.Url("/new")}};
  ClientAppDelegate delegate_{false, false};
  scoped_refptr<client::RootWindow> main_window_;
  std::vector<FileDialogRequest> file_dialogs_;
};

TEST_F(MenuCommandsTest, EachActionRunsItsCommandOnTheKeyWindowsBrowser) {
  const struct {
    const char* action;
    std::function<bool()> done;
  } cases[] = {
      {"menuTestsGetSource:", [&] { return Shows("http://tests/getsource"); }},
      {"menuTestsGetText:", [&] { return Shows("http://tests/gettext"); }},
      {"menuTestsOtherTests:", [&] { return Shows("http://tests/other_tests"); }},
      {"menuTestsPluginInfo:", [&] { return Shows("http://tests/plugin_info"); }},
      {"menuTestsWindowPopup:", [&] { return WaitForCall("open http://www.bing.com"); }},
      {"menuTestsPrint:",
       [&] {
         return CancelsPrintDialog() && cef_testing::PrintRequests() == std::vector<int>{browser()->GetIdentifier()};
       }},
      {"menuTestsRequest:", [&] { return Shows("http://tests/request"); }},
      {"menuTestsTracingBegin:", [&] { return !CefBeginTracing("", nullptr); }},
      {"menuTestsTracingEnd:", [&] { return OffersToSave("trace.txt"); }},
      {"menuTestsZoomIn:", [&] { return Zoomed(0.5); }},
      {"menuTestsZoomOut:", [&] { return Zoomed(0.0); }},
      {"menuTestsZoomOut:", [&] { return Zoomed(-0.5); }},
      {"menuTestsZoomReset:", [&] { return Zoomed(0.0); }},
      {"menuTestsSetFPS:", [&] { return WaitForCall("prompt Enter FPS 30"); }},
      // A windowed browser has no scale factor of its own.
      {"menuTestsSetScaleFactor:", [&] { return WaitForCall("prompt Enter Device Scale Factor 0"); }},
      {"menuTestsPrintToPdf:", [&] { return OffersToSave("output.pdf"); }},
  };
  cef_testing::ResetRecords();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.action);
    ASSERT_TRUE(main_window_->GetBrowser());
    EXPECT_TRUE(platform::desktop::Application::sharedApplication()->sendAction(c.action, nullptr, nullptr));
    EXPECT_TRUE(c.done());
    ASSERT_TRUE(ShowPage());
  }
  EXPECT_FALSE(platform::desktop::Application::sharedApplication()->sendAction("menuTestsNothing:", nullptr, nullptr));
}

// The new window has the navigation controls and shows the start page of
// windows opened from the menu, and becomes the key window.
TEST_F(MenuCommandsTest, TheNewWindowCommandOpensARootWindowOnTheMenusStartPage) {
  EXPECT_TRUE(platform::desktop::Application::sharedApplication()->sendAction("menuTestsWindowNew:", nullptr, nullptr));
  ASSERT_TRUE(RunMainLoopUntil([] { return client::RootWindowMac::InstanceCountForTesting() == 2; }));
  scoped_refptr<client::RootWindow> opened;
  ASSERT_TRUE(RunMainLoopUntil([&] {
    platform::desktop::Window* key = platform::desktop::Application::sharedApplication()->keyWindow();
    opened = key ? client::RootWindow::GetForNSWindow(key) : nullptr;
    return opened && opened != main_window_ && opened->GetBrowser() &&
           opened->GetBrowser()->GetMainFrame()->GetURL().ToString() == http_.Url("/new");
  }));
  EXPECT_FALSE(opened->WithWindowlessRendering());
  // Its navigation bar's address field shows the page.
  bool address_shown = false;
  for (const auto& view : static_cast<client::RootWindowMac*>(opened.get())->window()->contentView()->subviews()) {
    auto* field = dynamic_cast<platform::desktop::TextField*>(view.get());
    address_shown = address_shown || (field && field->stringValue() == http_.Url("/new"));
  }
  EXPECT_TRUE(address_shown);
}

}  // namespace
