/*
 * Starts the application's user interface and carries out its menu commands. Startup loads the
 * menu, registers the delegate, copies a font and then asks the window manager for the first
 * window, which shows a page from the local server. Menu actions arrive as selector strings and
 * are looked up in a table of test commands. Commands meant for a page go to the browser of
 * whichever window has the focus at that moment, and are dropped when there is none.
 */
#include "shell/client_app_delegate.h"

#include <cstdio>
#include <filesystem>

#include "platform/desktop/log.h"
#include "platform/desktop/nib.h"
#include "platform/desktop/user_folders.h"
#include "shell/main_context.h"
#include "shell/test_runner.h"
#include "shell/resource_util.h"
#include "shell/root_window.h"
#include "shell/root_window_manager.h"

namespace {

// The bundle's Chinese font file. The name is the one installed machines
// already know; what it holds is a freely licensed font (WenQuanYi Micro
// Hei), and fontconfig goes by a file's content, not its name.
const char kFontFile[] = "msyhl.ttc";

// Pairs a menu selector with the command number that the test runner takes.
struct TestAction {
  const char* action;
  int command_id;
};

// The colon at the end belongs to each name, since the lookup compares whole strings. The numbers
// must agree with those the test runner knows.
constexpr TestAction kTestActions[] = {
    {"menuTestsGetSource:", 32700},     {"menuTestsGetText:", 32701},      {"menuTestsOtherTests:", 32702},
    {"menuTestsPluginInfo:", 32703},    {"menuTestsWindowNew:", 32704},    {"menuTestsWindowPopup:", 32705},
    {"menuTestsPrint:", 32706},         {"menuTestsRequest:", 32707},      {"menuTestsTracingBegin:", 32708},
    {"menuTestsTracingEnd:", 32709},    {"menuTestsZoomIn:", 32710},       {"menuTestsZoomOut:", 32711},
    {"menuTestsZoomReset:", 32712},     {"menuTestsSetFPS:", 32713},       {"menuTestsSetScaleFactor:", 32714},
    {"menuTestsPrintToPdf:", 32715},
};

// The key window's browser; null without one.
CefRefPtr<CefBrowser> KeyWindowBrowser() {
  platform::desktop::Window* key_window = platform::desktop::Application::sharedApplication()->keyWindow();
  if (!key_window)
    return nullptr;
  // A key window that is no root window gives null here, so both steps need their check.
  scoped_refptr<client::RootWindow> root_window = client::RootWindow::GetForNSWindow(key_window);
  return root_window ? root_window->GetBrowser() : nullptr;
}

// A font that is already there, or a folder that cannot be written, leaves
// things as they are.
void CopyFont() {
  const std::string destination = platform::desktop::LocalFontsDirectory() + "/" + kFontFile;
  // The destination is logged before the attempt, so the entry does not show that a copy was made.
  platform::desktop::Log(destination);
  std::string resources;
  if (!client::GetResourceDir(resources))
    return;
  std::error_code ignored;
  // Without an overwrite option an existing destination counts as an error, so an installed font
  // is kept. The error code overload reports this and other file errors without throwing.
  std::filesystem::copy_file(resources + "/" + kFontFile, destination, ignored);
}

}  // namespace

// The parameters are unnamed because nothing reads them.
ClientAppDelegate::ClientAppDelegate(bool, bool) {}

void ClientAppDelegate::createApplication(int port) {
  // The menu is loaded with this object as its owner and the delegate is set before any window
  // exists, so actions have a receiver from the start.
  platform::desktop::LoadNibNamed("MainMenu", this);
  platform::desktop::Application::sharedApplication()->setDelegate(this);
  CopyFont();
  char url[1024] = {};
  // Port 55239 gives 33 characters, and even the longest int stays far below the buffer's 1024.
  std::snprintf(url, sizeof(url), "http://127.0.0.1:%d/index.html", port);
  client::RootWindowConfig config;
  config.with_controls = false;
  config.url = url;
  // Without a window manager no window opens, and nothing reports it.
  if (client::RootWindowManager* manager = client::MainContext::Get()->GetRootWindowManager())
    manager->CreateRootWindow(config);
}

void ClientAppDelegate::tryToTerminateApplication(platform::desktop::Application*) {
  if (client::RootWindowManager* manager = client::MainContext::Get()->GetRootWindowManager())
    manager->CloseAllWindows(false);
}

void ClientAppDelegate::orderFrontStandardAboutPanel(void*) {
  platform::desktop::Application::sharedApplication()->orderFrontStandardAboutPanel(nullptr);
}

void ClientAppDelegate::testsItemSelected(int command_id) {
  if (CefRefPtr<CefBrowser> browser = KeyWindowBrowser())
    client::test_runner::RunTest(browser, command_id);
}

void ClientAppDelegate::enableAccessibility(bool enable) {
  // Changes only the browser of the key window; other windows keep their state.
  if (CefRefPtr<CefBrowser> browser = KeyWindowBrowser())
    browser->GetHost()->SetAccessibilityState(enable ? STATE_ENABLED : STATE_DISABLED);
}

// True means that the action is known here, not that it had an effect: a test command without a
// key window still returns true. "menuTestsZoomIn:" matches its table entry and runs command
// 32710, while the same text without the colon gives false.
bool ClientAppDelegate::tryToPerform(const std::string& action, void* sender) {
  if (action == "orderFrontStandardAboutPanel:") {
    orderFrontStandardAboutPanel(sender);
    return true;
  }
  for (const auto& test : kTestActions) {
    if (action == test.action) {
      testsItemSelected(test.command_id);
      return true;
    }
  }
  return false;
}
