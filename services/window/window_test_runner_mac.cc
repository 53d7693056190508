/*
 * Carries out page commands on the native window reached through the browser, and answers the
 * system commands through the callback. Maximized and all-screen are not modes that are remembered
 * here: each is a window level combined with a frame, so every command sets the level and frame it
 * needs. Window commands do nothing when no window is found. The status, store and cache commands
 * share one WindowHelper, created by whichever of them runs first.
 */
#include "services/window/window_test_runner_mac.h"

#include "platform/desktop/application.h"
#include "platform/desktop/screen.h"
#include "platform/desktop/task.h"
#include "platform/desktop/window.h"
#include "platform/desktop/window_level.h"
#include "services/hardware/hardware_id.h"
#include "services/server/MServer.h"
#include "services/print/print_order_values.h"
#include "shell/json_util.h"
#include "shell/system_browser.h"
#include "shell/system_util.h"
#include "shell/window_helper.h"

namespace client {
namespace window_test {
namespace {

using platform::desktop::MakeRect;
using platform::desktop::Rect;
using platform::desktop::Screen;
using platform::desktop::Window;

constexpr int kRestoredWidth = 1024;
constexpr int kRestoredHeight = 768;
constexpr int kNotJson = 3001;
const char kNotJsonText[] = "not avaliable json";
constexpr int kSaveFailed = 3009;
const char kSaveFailedText[] = "save window.ini error";
const char kSaved[] = "save window.ini success";

// Follows browser, host, view and window, and gives null at the first missing link, for instance
// when the view is not in a window. The cast relies on the window handle being a view.
Window* WindowOf(CefRefPtr<CefBrowser> browser) {
  CefRefPtr<CefBrowserHost> host = browser ? browser->GetHost() : nullptr;
  auto* view = host ? static_cast<platform::desktop::View*>(host->GetWindowHandle()) : nullptr;
  return view ? view->window() : nullptr;
}

// The all-screen command uses the full frame, while maximizing and leaving all-screen use the
// visible one.
Rect MainScreenFrame() { return Screen::mainScreen() ? Screen::mainScreen()->frame() : Rect(); }
Rect MainScreenVisibleFrame() { return Screen::mainScreen() ? Screen::mainScreen()->visibleFrame() : Rect(); }

void Terminate() { platform::desktop::Application::sharedApplication()->terminate(nullptr); }

}  // namespace

void WindowTestRunnerMac::SetPos(CefRefPtr<CefBrowser> browser, int x, int y, int w, int h) {
  Window* window = WindowOf(browser);
  if (!window)
    return;
  // The window is brought back from the Dock or from its zoomed state first, so that the new frame
  // applies to an ordinary window.
  if (window->isMiniaturized())
    window->deminiaturize();
  else if (window->isZoomed())
    window->zoom();
  Screen* screen = window->screen() ? window->screen() : Screen::mainScreen();
  const double screen_height = screen ? screen->frame().size.height : 0;
  // The page counts y down from the top, the native frame counts up from the bottom. On a screen
  // 900 high, y = 100 and h = 600 put the bottom edge at 900 - 600 - 100 = 200.
  window->setFrame(MakeRect(x, screen_height - h - y, w, h), true);
}

void WindowTestRunnerMac::Minimize(CefRefPtr<CefBrowser> browser) {
  if (Window* window = WindowOf(browser))
    window->miniaturize();
}

void WindowTestRunnerMac::Maximize(CefRefPtr<CefBrowser> browser) {
  // The window may come from the all-screen or topmost state, whose raised level would otherwise
  // stay.
  CancelWindowTopMost(browser);
  if (Window* window = WindowOf(browser))
    window->setFrame(MainScreenVisibleFrame(), true);
}

void WindowTestRunnerMac::Restore(CefRefPtr<CefBrowser> browser) {
  CancelWindowTopMost(browser);
  Window* window = WindowOf(browser);
  if (!window)
    return;
  const Rect visible = window->screen() ? window->screen()->visibleFrame() : Rect();
  // Centres the fixed size: a visible area of 1440 by 875 gives x = 208 and y = 53, cut from 53.5.
  // A smaller area than 1024 by 768 gives negative offsets. Going through SetPos also brings back
  // a miniaturized or zoomed window.
  SetPos(browser, static_cast<int>((visible.size.width - kRestoredWidth) * 0.5),
         static_cast<int>((visible.size.height - kRestoredHeight) * 0.5), kRestoredWidth, kRestoredHeight);
}

void WindowTestRunnerMac::SetWindowByWindowsCollection(CefRefPtr<CefBrowser> browser,
                                                      const WindowCollection& collection) {
  // The stored position and size count only for states 1 and 3. An unknown state leaves the window
  // as it is.
  switch (collection.state) {
    case 0:
      SetWindowAllScreen(browser);
      break;
    case 1:
    case 3:
      SetPos(browser, collection.x, collection.y, collection.width, collection.height);
      break;
    case 2:
      Maximize(browser);
      break;
    default:
      break;
  }
}

void WindowTestRunnerMac::SystemInfo(CefRefPtr<CefBrowser>, CefRefPtr<Callback> callback) {
  Json::Value root(Json::objectValue);
  root["hostName"] = GetHostName();
  root["sysVersion"] = GetSystemInfo();
  root["system"] = "Mac";
  callback->Success(json_util::WriteStyled(root));
}

void WindowTestRunnerMac::SetWindowTopMost(CefRefPtr<CefBrowser> browser) {
  // One step above the main menu's level, so the window also lies over the menu bar.
  // SetWindowAllScreen depends on this.
  if (Window* window = WindowOf(browser))
    window->setLevel(platform::desktop::WindowLevelForKey(platform::desktop::kMainMenuWindowLevelKey) + 1);
}

void WindowTestRunnerMac::CancelWindowTopMost(CefRefPtr<CefBrowser> browser) {
  if (Window* window = WindowOf(browser))
    window->setLevel(platform::desktop::WindowLevelForKey(platform::desktop::kNormalWindowLevelKey));
}

void WindowTestRunnerMac::GetHardId(CefRefPtr<CefBrowser>, CefRefPtr<Callback> callback) {
  const std::string id = BuildHardId();
  // The page is answered before the file is written, so the outcome of the save does not reach it.
  callback->Success(id);
  SaveHardIdFile(id);
}

void WindowTestRunnerMac::SetWindowAllScreen(CefRefPtr<CefBrowser> browser) {
  SetWindowTopMost(browser);
  if (Window* window = WindowOf(browser))
    window->setFrame(MainScreenFrame(), true);
}

void WindowTestRunnerMac::CancelWindowAllScreen(CefRefPtr<CefBrowser> browser) {
  // Ends in the same level and frame as Maximize, because the frame from before the all-screen
  // state is not kept.
  CancelWindowTopMost(browser);
  if (Window* window = WindowOf(browser))
    window->setFrame(MainScreenVisibleFrame(), true);
}

// Ends the whole application, whichever browser asked.
void WindowTestRunnerMac::CloseWindow(CefRefPtr<CefBrowser>) { Terminate(); }

void WindowTestRunnerMac::StatusWindow(CefRefPtr<CefBrowser>, CefRefPtr<Callback> callback) {
  if (!WindowHelper::m_pInstance)
    WindowHelper::m_pInstance = new WindowHelper();
  callback->Success(WindowHelper::m_pInstance->GetWindowsStateJson());
}

void WindowTestRunnerMac::StroeWindow(CefRefPtr<CefBrowser>, CefRefPtr<Callback> callback, std::string argument) {
  // Parsing serves only as a check; the text itself is passed on for saving, not a rewritten form
  // of it.
  if (!json_util::Parse(argument)) {
    callback->Failure(kNotJson, kNotJsonText);
    return;
  }
  if (!WindowHelper::m_pInstance)
    WindowHelper::m_pInstance = new WindowHelper();
  if (WindowHelper::m_pInstance->SaveWindowsStateJson(argument))
    callback->Success(kSaved);
  else
    callback->Failure(kSaveFailed, kSaveFailedText);
}

void WindowTestRunnerMac::OpenUrl(CefRefPtr<CefBrowser>, CefRefPtr<Callback> callback, std::string argument) {
  const std::optional<Json::Value> root = json_util::Parse(argument);
  if (!root) {
    callback->Failure(kNotJson, kNotJsonText);
    return;
  }
  // Nothing is answered on this path, so the page receives the handler's "yes".
  OpenInSystemBrowser(Print::ReadText(*root, "url"), /*allow_mailto=*/true);
}

void WindowTestRunnerMac::CacheClean(CefRefPtr<CefBrowser>, CefRefPtr<Callback>) {
  if (!WindowHelper::m_pInstance)
    WindowHelper::m_pInstance = new WindowHelper();
  // The flag is set before the launch, so the new instance cannot get ahead of it. This method
  // clears nothing itself: it sets the flag and restarts the application.
  WindowHelper::m_pInstance->SetWillClean(1);
  // The new instance must find the port free, or it would meet the
  // busy-port alert; terminate: stopping the server again is harmless.
  StopServer();
  CefRefPtr<platform::desktop::Task> task = new platform::desktop::Task(GetPathRun(), {});
  task->launch();
  Terminate();
}

// The leading :: selects the global function; without it the method would call itself endlessly.
// The same holds for getNetMac.
std::string WindowTestRunnerMac::GetHardwareSerialNumber() { return ::GetHardwareSerialNumber(); }

std::string WindowTestRunnerMac::getNetMac() { return ::getNetMac(); }

}  // namespace window_test
}  // namespace client
