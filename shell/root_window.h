// A top-level application window that hosts exactly one browser. Root
// windows are reference counted from any thread and always deleted on the
// main thread; everything else about them happens on the main thread.
#pragma once

#include <set>

#include "include/base/cef_ref_counted.h"
#include "include/cef_browser.h"
#include "include/cef_extension.h"
#include "include/cef_request_context.h"
#include "platform/desktop/view.h"
#include "shell/image_cache.h"
#include "platform/desktop/window.h"
#include "shell/delete_on_main_thread.h"
#include "shell/root_window_config.h"

namespace client {

class RootWindow : public CefBaseRefCounted {
 public:
  using ExtensionSet = std::set<CefRefPtr<CefExtension>>;

  // How the owner (the root-window manager) hears of the root window.
  class Delegate {
   public:
    // The context the root window's browser is created in.
    virtual CefRefPtr<CefRequestContext> GetRequestContext(RootWindow* root_window) = 0;
    // The images the root windows share.
    virtual scoped_refptr<ImageCache> GetImageCache() = 0;
    // Runs a test-menu command on the root window's browser.
    virtual void OnTest(RootWindow* root_window, int test_id) = 0;
    // Closes every window.
    virtual void OnExit(RootWindow* root_window) = 0;
    // The native window and the browser are both gone.
    virtual void OnRootWindowDestroyed(RootWindow* root_window) = 0;
    // The native window became the key window.
    virtual void OnRootWindowActivated(RootWindow* root_window) = 0;
    virtual void OnBrowserCreated(RootWindow* root_window, CefRefPtr<CefBrowser> browser) = 0;
    // Opens a window for an extension's page, unless one shows it already.
    virtual void CreateExtensionWindow(CefRefPtr<CefExtension> extension, const CefRect& source_bounds,
                                       const base::Closure& close_callback, bool with_osr) = 0;

   protected:
    virtual ~Delegate() = default;
  };

  enum ShowMode {
    ShowNormal,
    ShowMinimized,
    ShowMaximized,
  };

  // A new root window holding one reference for the caller.
  static scoped_refptr<RootWindow> Create(bool use_views);
  // The root window whose browser has the identifier; null when none has.
  static scoped_refptr<RootWindow> GetForBrowser(int browser_id);
  // The root window of a native window; null when the window belongs to none.
  static scoped_refptr<RootWindow> GetForNSWindow(platform::desktop::Window* window);

  virtual void Init(Delegate* delegate, const RootWindowConfig& config, const CefBrowserSettings& settings) = 0;
  // Sets up the root window of a browser the framework is about to create
  // (developer tools); fills the creation's window info and client.
  virtual void InitAsPopup(Delegate* delegate, bool with_controls, bool with_osr,
                           const CefPopupFeatures& popup_features, CefWindowInfo& window_info,
                           CefRefPtr<CefClient>& client, CefBrowserSettings& settings) = 0;
  virtual void Show(ShowMode mode) = 0;
  virtual void Hide() = 0;
  // Places the window by its content size.
  virtual void SetBounds(int x, int y, size_t width, size_t height) = 0;
  virtual void Close(bool force) = 0;
  virtual void SetDeviceScaleFactor(float device_scale_factor) = 0;
  virtual float GetDeviceScaleFactor() const = 0;
  // Null while there is none.
  virtual CefRefPtr<CefBrowser> GetBrowser() const = 0;
  // The view browsers are parented to; null without a native window.
  virtual platform::desktop::View* GetWindowHandle() const = 0;
  virtual bool WithWindowlessRendering() const = 0;
  virtual bool WithExtension() const = 0;
  // The loaded extensions changed: asks for a window for each of them.
  virtual void OnExtensionsChanged(const ExtensionSet& extensions);

  // CefBaseRefCounted
  void AddRef() const override { ref_count_.AddRef(); }
  bool Release() const override;
  bool HasOneRef() const override { return ref_count_.HasOneRef(); }
  bool HasAtLeastOneRef() const override { return ref_count_.HasAtLeastOneRef(); }

 protected:
  RootWindow() = default;
  ~RootWindow() override = default;

  // The owner to report to; set by Init or InitAsPopup.
  Delegate* delegate_ = nullptr;

 private:
  friend struct DeleteOnMainThread;

  CefRefCount ref_count_;
};

}  // namespace client
