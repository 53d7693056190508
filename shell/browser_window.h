// The browser of a root window: the browser itself, its client handler, and
// how the browser's view sits in the native window. It passes what the
// client handler reports on to its own delegate, the root window.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "include/cef_browser.h"
#include "include/cef_request_context.h"
#include "platform/desktop/view.h"
#include "shell/client_handler.h"

namespace client {

class BrowserWindow : public ClientHandler::Delegate {
 public:
  // What the browser window reports, on the main thread.
  class Delegate {
   public:
    virtual void OnBrowserCreated(CefRefPtr<CefBrowser> browser) = 0;
    // The browser has ended; the delegate deletes the browser window.
    virtual void OnBrowserWindowDestroyed() = 0;
    virtual void OnSetAddress(const std::string& url) = 0;
    virtual void OnSetTitle(const std::string& title) = 0;
    virtual void OnSetFullscreen(bool fullscreen) = 0;
    virtual void OnAutoResize(const CefSize& new_size) = 0;
    virtual void OnSetLoadingState(bool is_loading, bool can_go_back, bool can_go_forward) = 0;
    virtual void OnSetDraggableRegions(const std::vector<CefDraggableRegion>& regions) = 0;

   protected:
    virtual ~Delegate() = default;
  };

  // A handler that outlives its browser window reports to nobody.
  ~BrowserWindow() override;

  // Asks the framework for the browser, as a child of `parent_handle`. The
  // creation is asynchronous; a browser that cannot be created is reported
  // as ended.
  virtual void CreateBrowser(platform::desktop::View* parent_handle, const CefRect& rect,
                             const CefBrowserSettings& settings, CefRefPtr<CefRequestContext> request_context) = 0;
  // Fills the creation of a browser the framework makes itself (developer
  // tools), parented to `temp_handle` until its window exists.
  virtual void GetPopupConfig(platform::desktop::View* temp_handle, CefWindowInfo& window_info,
                              CefRefPtr<CefClient>& client, CefBrowserSettings& settings) = 0;
  // Moves the popup's view into its own window.
  virtual void ShowPopup(platform::desktop::View* parent_handle, int x, int y, size_t width, size_t height) = 0;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual void SetBounds(int x, int y, size_t width, size_t height) = 0;
  virtual void SetFocus(bool focus) = 0;
  virtual void SetDeviceScaleFactor(float device_scale_factor) { (void)device_scale_factor; }
  virtual float GetDeviceScaleFactor() const { return 1.0f; }
  // The browser's view; null without a browser.
  virtual platform::desktop::View* GetWindowHandle() const = 0;

  // Null before the browser exists and after it has ended.
  CefRefPtr<CefBrowser> GetBrowser() const { return browser_; }
  // The framework has started to close the browser.
  bool IsClosing() const { return is_closing_; }

 protected:
  explicit BrowserWindow(Delegate* delegate) : delegate_(delegate) {}

  // ClientHandler::Delegate
  void OnBrowserCreated(CefRefPtr<CefBrowser> browser) override;
  void OnBrowserClosing(CefRefPtr<CefBrowser> browser) override;
  // Last: the delegate deletes this browser window.
  void OnBrowserClosed(CefRefPtr<CefBrowser> browser) override;
  void OnSetAddress(const std::string& url) override { delegate_->OnSetAddress(url); }
  void OnSetTitle(const std::string& title) override { delegate_->OnSetTitle(title); }
  void OnSetFullscreen(bool fullscreen) override { delegate_->OnSetFullscreen(fullscreen); }
  void OnAutoResize(const CefSize& new_size) override { delegate_->OnAutoResize(new_size); }
  void OnSetLoadingState(bool is_loading, bool can_go_back, bool can_go_forward) override {
    delegate_->OnSetLoadingState(is_loading, can_go_back, can_go_forward);
  }
  void OnSetDraggableRegions(const std::vector<CefDraggableRegion>& regions) override {
    delegate_->OnSetDraggableRegions(regions);
  }

  Delegate* const delegate_;
  CefRefPtr<CefBrowser> browser_;
  CefRefPtr<ClientHandler> client_handler_;
  bool is_closing_ = false;
};

}  // namespace client
