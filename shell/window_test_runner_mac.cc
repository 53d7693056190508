/*
 * Finds the desktop window behind a browser and changes its frame and level. A browser without a
 * view or window makes each operation do nothing. Level and frame are separate: Maximize and
 * Restore lower the level before they set the frame, the all-screen mode raises it first, and
 * SetPos leaves it alone.
 */
#include "shell/window_test_runner_mac.h"

#include "platform/desktop/screen.h"
#include "platform/desktop/view.h"
#include "platform/desktop/window.h"
#include "platform/desktop/window_level.h"

namespace client {
namespace window_test {
namespace {

using platform::desktop::MakeRect;
using platform::desktop::Rect;
using platform::desktop::Screen;
using platform::desktop::Window;

Window* WindowOf(CefRefPtr<CefBrowser> browser) {
  if (!browser)
    return nullptr;
  auto* view = static_cast<platform::desktop::View*>(browser->GetHost()->GetWindowHandle());
  return view ? view->window() : nullptr;
}

// The visible frame leaves out the menu bar and the Dock; the full frame includes them.
Rect MainScreenFrame(bool visible) {
  const Screen* screen = Screen::mainScreen();
  if (!screen)
    return Rect();
  return visible ? screen->visibleFrame() : screen->frame();
}

}  // namespace

void WindowTestRunnerMac::SetPos(CefRefPtr<CefBrowser> browser, int x, int y, int w, int h) {
  Window* window = WindowOf(browser);
  if (!window)
    return;
  // The window leaves the miniaturized or zoomed state first, so the new frame applies to an
  // ordinary window.
  if (window->isMiniaturized())
    window->deminiaturize();
  else if (window->isZoomed())
    window->zoom();
  const Screen* screen = window->screen() ? window->screen() : Screen::mainScreen();
  const double screen_height = screen ? screen->frame().size.height : 0;
  // Desktop coordinates grow upwards from the bottom, so y is turned over: on a screen 900 high, y
  // 20 and h 768 give 900 - 768 - 20 = 112 for the lower edge.
  window->setFrame(MakeRect(x, screen_height - h - y, w, h), true);
}

void WindowTestRunnerMac::Maximize(CefRefPtr<CefBrowser> browser) {
  Window* window = WindowOf(browser);
  if (!window)
    return;
  CancelWindowTopMost(browser);
  window->setFrame(MainScreenFrame(true), true);
}

void WindowTestRunnerMac::Restore(CefRefPtr<CefBrowser> browser) {
  Window* window = WindowOf(browser);
  if (!window)
    return;
  CancelWindowTopMost(browser);
  const Rect visible = window->screen() ? window->screen()->visibleFrame() : Rect();
  // A visible frame of 1440 x 875 gives x 208 and y 53, as the cast cuts 53.5.
  SetPos(browser, static_cast<int>((visible.size.width - 1024) * 0.5),
         static_cast<int>((visible.size.height - 768) * 0.5), 1024, 768);
}

void WindowTestRunnerMac::SetWindowTopMost(CefRefPtr<CefBrowser> browser) {
  // One level above the menu bar, so the window can cover it.
  if (Window* window = WindowOf(browser))
    window->setLevel(platform::desktop::WindowLevelForKey(platform::desktop::kMainMenuWindowLevelKey) + 1);
}

void WindowTestRunnerMac::CancelWindowTopMost(CefRefPtr<CefBrowser> browser) {
  if (Window* window = WindowOf(browser))
    window->setLevel(platform::desktop::WindowLevelForKey(platform::desktop::kNormalWindowLevelKey));
}

void WindowTestRunnerMac::SetWindowAllScreen(CefRefPtr<CefBrowser> browser) {
  Window* window = WindowOf(browser);
  if (!window)
    return;
  SetWindowTopMost(browser);
  window->setFrame(MainScreenFrame(false), true);
}

}  // namespace window_test
}  // namespace client
