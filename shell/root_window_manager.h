// The root windows of the process: creates them, knows the active one and
// its browser, closes them all on request and quits the main loop when the
// last one is gone. It also hands out the request contexts browsers are
// created in. Main thread, unless said otherwise.
#pragma once

#include <cstdint>
#include <mutex>
#include <set>

#include "include/cef_browser.h"
#include "include/cef_request_context.h"
#include "shell/root_window.h"
#include "shell/temp_window_mac.h"

namespace client {

class RootWindowManager : public RootWindow::Delegate {
 public:
  explicit RootWindowManager(bool quit_after_last_window);
  ~RootWindowManager() override;
  RootWindowManager(const RootWindowManager&) = delete;
  RootWindowManager& operator=(const RootWindowManager&) = delete;

  scoped_refptr<RootWindow> CreateRootWindow(const RootWindowConfig& config);
  // For a browser the framework is about to create (developer tools): fills
  // its window info, client and settings.
  scoped_refptr<RootWindow> CreateRootWindowAsPopup(bool with_controls, bool with_osr,
                                                    const CefPopupFeatures& popup_features,
                                                    CefWindowInfo& window_info, CefRefPtr<CefClient>& client,
                                                    CefBrowserSettings& settings);
  // A window for the extension's browser-action page, hidden until its
  // browser exists; null for an extension without such a page.
  scoped_refptr<RootWindow> CreateRootWindowAsExtension(CefRefPtr<CefExtension> extension,
                                                        const CefRect& source_bounds,
                                                        const base::Closure& close_callback, bool with_controls,
                                                        bool with_osr);
  // Some extension window's browser shows an extension of the same identifier.
  bool HasRootWindowAsExtension(CefRefPtr<CefExtension> extension) const;
  // Any thread. Keeps an extension that has a browser-action page, once per
  // identifier, and asks every other root window for a window for it.
  void AddExtension(CefRefPtr<CefExtension> extension);
  // The first root window, in set order, whose browser has the identifier.
  scoped_refptr<RootWindow> GetWindowForBrowser(int browser_id) const;
  // Any thread.
  CefRefPtr<CefBrowser> GetActiveBrowser() const;
  // Any thread: off the main thread it posts itself there.
  void CloseAllWindows(bool force);

  // RootWindow::Delegate
  CefRefPtr<CefRequestContext> GetRequestContext(RootWindow* root_window) override;
  scoped_refptr<ImageCache> GetImageCache() override { return image_cache_; }
  void OnTest(RootWindow* root_window, int test_id) override;
  void OnExit(RootWindow* root_window) override;
  void OnRootWindowDestroyed(RootWindow* root_window) override;
  void OnRootWindowActivated(RootWindow* root_window) override;
  void OnBrowserCreated(RootWindow* root_window, CefRefPtr<CefBrowser> browser) override;
  void CreateExtensionWindow(CefRefPtr<CefExtension> extension, const CefRect& source_bounds,
                             const base::Closure& close_callback, bool with_osr) override;

 private:
  void OnRootWindowCreated(scoped_refptr<RootWindow> root_window);
  // Whole seconds since the epoch, never the same twice.
  int64_t UniqueCacheTime();
  CefRefPtr<CefRequestContext> CreateRequestContext(const CefRequestContextSettings* settings);

  const bool quit_after_last_window_;
  bool request_context_per_browser_ = false;
  bool request_context_shared_cache_ = false;
  std::set<scoped_refptr<RootWindow>> root_windows_;
  scoped_refptr<RootWindow> active_root_window_;
  mutable std::mutex active_browser_lock_;
  CefRefPtr<CefBrowser> active_browser_;
  TempWindowMac temp_window_;
  CefRefPtr<CefRequestContext> shared_request_context_;
  RootWindow::ExtensionSet extensions_;
  int64_t last_cache_time_ = 0;
  // Last, so that it is the first to go.
  scoped_refptr<ImageCache> image_cache_ = new ImageCache();
};

}  // namespace client
