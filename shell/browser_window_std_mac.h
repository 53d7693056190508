// The windowed browser window: the framework draws the browser in a native
// child view of the root window's content view.
#pragma once

#include "shell/browser_window.h"

namespace client {

class BrowserWindowStdMac : public BrowserWindow {
 public:
  BrowserWindowStdMac(BrowserWindow::Delegate* delegate, const std::string& startup_url);

  void CreateBrowser(platform::desktop::View* parent_handle, const CefRect& rect, const CefBrowserSettings& settings,
                     CefRefPtr<CefRequestContext> request_context) override;
  void GetPopupConfig(platform::desktop::View* temp_handle, CefWindowInfo& window_info, CefRefPtr<CefClient>& client,
                      CefBrowserSettings& settings) override;
  // Only the size changes: the view keeps its origin in the new parent.
  void ShowPopup(platform::desktop::View* parent_handle, int x, int y, size_t width, size_t height) override;
  // The view follows the native window and its hierarchy by itself.
  void Show() override {}
  void Hide() override {}
  void SetBounds(int, int, size_t, size_t) override {}
  void SetFocus(bool) override {}
  platform::desktop::View* GetWindowHandle() const override;
};

}  // namespace client
