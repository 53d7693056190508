// The window delegate of a root window's native window: forwards focus,
// minimize and application hide events to the browser window, reports
// activation to the manager, serves the navigation bar, carries the close
// sequence, and points the printer-state hook at its root window.
#pragma once

#include <string>

#include "include/base/cef_ref_counted.h"
#include "platform/desktop/responder.h"
#include "platform/desktop/window.h"
#include "platform/desktop/window_delegate.h"

namespace client {
class RootWindowMac;
}

class RootWindowDelegate : public platform::desktop::WindowDelegate,
                           public platform::desktop::Responder,
                           public CefBaseRefCounted {
 public:
  // Becomes the window's delegate and keeps itself alive until cleanup:.
  RootWindowDelegate(platform::desktop::Window* window, client::RootWindowMac* root_window);

  client::RootWindowMac* root_window() const { return root_window_; }
  bool force_close() const { return force_close_; }
  void setForce_close(bool force_close) { force_close_ = force_close; }

  // The navigation bar's actions.
  void goBack(void* sender);
  void goForward(void* sender);
  void reload(void* sender);
  void stopLoading(void* sender);
  // `sender` is the address field.
  void takeURLStringValueFrom(void* sender);
  bool tryToPerform(const std::string& action, void* sender) override;

  // WindowDelegate
  void windowDidBecomeKey(platform::desktop::Window* window) override;
  void windowDidResignKey(platform::desktop::Window* window) override;
  void windowDidMiniaturize(platform::desktop::Window* window) override;
  void windowDidDeminiaturize(platform::desktop::Window* window) override;
  bool windowShouldClose(platform::desktop::Window* window) override;

  void applicationDidHide();
  void applicationDidUnhide();
  void applicationDidRestore();

  // The window is gone for its root window; the delegate lets go of it and
  // of itself.
  void cleanup(platform::desktop::Window* window);

 private:
  ~RootWindowDelegate() override;

  platform::desktop::Window* window_;
  client::RootWindowMac* root_window_;
  bool force_close_ = false;
  bool cleanup_scheduled_ = false;
  // The delegate's own reference, given up at the end of cleanup:.
  CefRefPtr<RootWindowDelegate> self_;

  IMPLEMENT_REFCOUNTING(RootWindowDelegate);
};
