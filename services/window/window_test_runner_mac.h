// Does the window and system commands on the window that holds a browser.
// Positions are the page's: origin at the top left of the screen, y down.
#pragma once

#include <string>

#include "include/wrapper/cef_message_router.h"
#include "shell/window_collection.h"

namespace client {
namespace window_test {

// Keeps no state of its own: the window is looked up from the browser on each call, so one runner
// can serve several browsers. The methods are virtual, and Handler accepts a subclass in place of
// this one.
class WindowTestRunnerMac {
 public:
  using Callback = CefMessageRouterBrowserSide::Callback;

  WindowTestRunnerMac() = default;
  // Handler deletes the runner through a pointer to this class, so a subclass needs the virtual
  // destructor.
  virtual ~WindowTestRunnerMac() = default;

  virtual void SetPos(CefRefPtr<CefBrowser> browser, int x, int y, int w, int h);
  virtual void Minimize(CefRefPtr<CefBrowser> browser);
  virtual void Maximize(CefRefPtr<CefBrowser> browser);
  // Goes to a fixed size of 1024 by 768, not to the size the window had before.
  virtual void Restore(CefRefPtr<CefBrowser> browser);
  virtual void SetWindowByWindowsCollection(CefRefPtr<CefBrowser> browser, const WindowCollection& collection);
  virtual void SystemInfo(CefRefPtr<CefBrowser> browser, CefRefPtr<Callback> callback);
  virtual void SetWindowTopMost(CefRefPtr<CefBrowser> browser);
  virtual void CancelWindowTopMost(CefRefPtr<CefBrowser> browser);
  virtual void GetHardId(CefRefPtr<CefBrowser> browser, CefRefPtr<Callback> callback);
  virtual void SetWindowAllScreen(CefRefPtr<CefBrowser> browser);
  virtual void CancelWindowAllScreen(CefRefPtr<CefBrowser> browser);
  virtual void CloseWindow(CefRefPtr<CefBrowser> browser);
  virtual void StatusWindow(CefRefPtr<CefBrowser> browser, CefRefPtr<Callback> callback);
  // The argument must be JSON text: 3001 reports that it is not, 3009 that saving failed.
  virtual void StroeWindow(CefRefPtr<CefBrowser> browser, CefRefPtr<Callback> callback, std::string argument);
  // Uses the callback only to report a bad argument; otherwise the caller has to answer.
  virtual void OpenUrl(CefRefPtr<CefBrowser> browser, CefRefPtr<Callback> callback, std::string argument);
  virtual void CacheClean(CefRefPtr<CefBrowser> browser, CefRefPtr<Callback> callback);
  virtual std::string GetHardwareSerialNumber();
  virtual std::string getNetMac();

  WindowTestRunnerMac(const WindowTestRunnerMac&) = delete;
  WindowTestRunnerMac& operator=(const WindowTestRunnerMac&) = delete;
};

}  // namespace window_test
}  // namespace client
