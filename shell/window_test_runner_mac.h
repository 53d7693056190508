// The window runner: moves, sizes and stacks the window that holds a
// browser's view. These are the operations that the root window places its
// window with; the page's window commands use the same runner.
#pragma once

#include "include/cef_browser.h"

namespace client {
namespace window_test {

class WindowTestRunnerMac {
 public:
  virtual ~WindowTestRunnerMac() = default;

  // x and y from the top-left corner of the screen's whole frame.
  virtual void SetPos(CefRefPtr<CefBrowser> browser, int x, int y, int w, int h);
  // The visible frame of the main screen, at the normal level.
  virtual void Maximize(CefRefPtr<CefBrowser> browser);
  // 1024 x 768, centred by the visible frame's size, at the normal level.
  virtual void Restore(CefRefPtr<CefBrowser> browser);
  virtual void SetWindowTopMost(CefRefPtr<CefBrowser> browser);
  virtual void CancelWindowTopMost(CefRefPtr<CefBrowser> browser);
  // The whole main screen, above the menu bar.
  virtual void SetWindowAllScreen(CefRefPtr<CefBrowser> browser);
};

}  // namespace window_test
}  // namespace client
