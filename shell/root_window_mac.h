// The root window of this desktop. A normal root window gets the borderless
// NoTitleWindow with its start-up animation, keeps it hidden, and creates
// its browser once an update thread has brought the web application's files
// up to date. A popup root window (developer tools) gets a titled window
// once its browser exists. When the browser exists the window is placed by
// the saved window state, the application's update check and the weigh
// scale start, and the window is shown.
//
// The root window ends once both its native window has been cleaned up and
// its browser has ended, in either order; the second of the two reports it
// to the manager, once.
#pragma once

#include <memory>
#include <string>

#include "include/cef_client.h"
#include "platform/desktop/button.h"
#include "platform/desktop/text_field.h"
#include "services/usb/dev_info.h"
#include "shell/browser_window.h"
#include "shell/root_window.h"

namespace client {

class RootWindowMac : public RootWindow, public BrowserWindow::Delegate {
 public:
  RootWindowMac();
  ~RootWindowMac() override;

  // Replaces the web-file update that runs before a normal root window's
  // browser is created; null restores it. For tests.
  using HotUpdateFunction = void (*)();
  static void SetHotUpdateForTesting(HotUpdateFunction update);
  // Root windows made and not yet deleted. For tests, which wait for every
  // update thread's reference to go before the framework stops.
  static int InstanceCountForTesting();

  // RootWindow
  void Init(RootWindow::Delegate* delegate, const RootWindowConfig& config,
            const CefBrowserSettings& settings) override;
  void InitAsPopup(RootWindow::Delegate* delegate, bool with_controls, bool with_osr,
                   const CefPopupFeatures& popup_features, CefWindowInfo& window_info, CefRefPtr<CefClient>& client,
                   CefBrowserSettings& settings) override;
  void Show(ShowMode mode) override;
  void Hide() override;
  // y is the distance from the top of the screen's visible frame to the
  // window's top edge.
  void SetBounds(int x, int y, size_t width, size_t height) override;
  void Close(bool force) override;
  void SetDeviceScaleFactor(float device_scale_factor) override;
  float GetDeviceScaleFactor() const override;
  CefRefPtr<CefBrowser> GetBrowser() const override;
  platform::desktop::View* GetWindowHandle() const override;
  bool WithWindowlessRendering() const override { return with_osr_; }
  bool WithExtension() const override { return with_extension_; }

  // The USB printer manager's hook: the state callback may come from any
  // thread; the list callback does nothing.
  void PrintStateDelegate(int event, int vendor_id, int product_id);
  void PrintListDelegate(DevInfo* devices, int count);

  // For the window delegate.
  RootWindow::Delegate* delegate() const { return delegate_; }
  BrowserWindow* browser_window() const { return browser_window_.get(); }
  // The native window's delegate has let it go.
  void OnNativeWindowCleanedUp();

  // The native window; null before it exists and after its clean-up.
  platform::desktop::Window* window() const { return window_.get(); }

 private:
  void CreateBrowserWindow(const std::string& startup_url);
  // The requested content rectangle, or the default one: x and y from the
  // top-left corner of the main screen's visible frame.
  CefRect CreationRect() const;
  static CefRefPtr<platform::desktop::Window> MakeWindow(const CefRect& rect, unsigned style);
  void CreateRootWindow(const CefBrowserSettings& settings, bool initially_hidden);
  void CreateRootWindowWithBox(const CefBrowserSettings& settings, bool initially_hidden);
  // Takes the native window, gives it its delegate and, with controls, the
  // navigation bar; returns the size left for the browser.
  platform::desktop::Size BuildNativeWindow(CefRefPtr<platform::desktop::Window> window, int content_height);
  void BuildNavigationBar(int content_height);
  void StartHotUpdate();
  static void* StartHotUpdateFunc(void* root_window);
  void CreateBrower(CefRect rect);
  void PlaceBySavedState(CefRefPtr<CefBrowser> browser);

  // BrowserWindow::Delegate
  void OnBrowserCreated(CefRefPtr<CefBrowser> browser) override;
  void OnBrowserWindowDestroyed() override;
  void OnSetAddress(const std::string& url) override;
  void OnSetTitle(const std::string& title) override;
  void OnSetFullscreen(bool fullscreen) override;
  void OnAutoResize(const CefSize& new_size) override;
  void OnSetLoadingState(bool is_loading, bool can_go_back, bool can_go_forward) override;
  void OnSetDraggableRegions(const std::vector<CefDraggableRegion>& regions) override;

  // Held as long as the root window, so that a browser whose creation was
  // already asked for when the window went still gets a live parent.
  CefRefPtr<platform::desktop::View> content_view_;
  bool with_controls_ = false;
  bool with_osr_ = false;
  bool with_extension_ = false;
  bool is_popup_ = false;
  CefRect browser_rect_;
  CefBrowserSettings browser_settings_;
  CefRect start_rect_;
  std::unique_ptr<BrowserWindow> browser_window_;
  // The creation reference, given up by the close clean-up.
  CefRefPtr<platform::desktop::Window> window_;
  CefRefPtr<platform::desktop::Button> back_button_;
  CefRefPtr<platform::desktop::Button> forward_button_;
  CefRefPtr<platform::desktop::Button> reload_button_;
  CefRefPtr<platform::desktop::Button> stop_button_;
  CefRefPtr<platform::desktop::TextField> url_textfield_;
  bool window_destroyed_ = false;
  bool browser_destroyed_ = false;
  // The browser has been asked for; until then a window that goes takes the
  // browser's end with it.
  bool browser_requested_ = false;
};

}  // namespace client
