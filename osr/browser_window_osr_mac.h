// The browser window of a root window in windowless mode: the browser paints
// into memory, and this window draws each paint with its renderer into its
// OpenGL view, tells the browser where the view is and how large, and passes
// cursors, drags, text-input ranges and accessibility on to the view.
#pragma once

#include "osr/browser_opengl_view.h"
#include "osr/client_handler_osr.h"
#include "osr/osr_renderer.h"
#include "shell/browser_window.h"

namespace client {

class BrowserWindowOsrMac : public BrowserWindow, public ClientHandlerOsr::OsrDelegate {
 public:
  BrowserWindowOsrMac(BrowserWindow::Delegate* delegate, const std::string& startup_url,
                      const OsrRenderer::Settings& settings);
  ~BrowserWindowOsrMac() override;

  // BrowserWindow
  void CreateBrowser(platform::desktop::View* parent_handle, const CefRect& rect, const CefBrowserSettings& settings,
                     CefRefPtr<CefRequestContext> request_context) override;
  void GetPopupConfig(platform::desktop::View* temp_handle, CefWindowInfo& window_info, CefRefPtr<CefClient>& client,
                      CefBrowserSettings& settings) override;
  void ShowPopup(platform::desktop::View* parent_handle, int x, int y, size_t width, size_t height) override;
  void Show() override;
  void Hide() override;
  // The view follows its superview by its autoresizing mask.
  void SetBounds(int, int, size_t, size_t) override {}
  void SetFocus(bool focus) override;
  void SetDeviceScaleFactor(float device_scale_factor) override;
  float GetDeviceScaleFactor() const override;
  platform::desktop::View* GetWindowHandle() const override { return nsview_.get(); }

  // ClientHandlerOsr::OsrDelegate
  void OnAfterCreated(CefRefPtr<CefBrowser>) override {}
  void OnBeforeClose(CefRefPtr<CefBrowser> browser) override;
  bool GetRootScreenRect(CefRefPtr<CefBrowser>, CefRect&) override { return false; }
  bool GetViewRect(CefRefPtr<CefBrowser> browser, CefRect& rect) override;
  bool GetScreenPoint(CefRefPtr<CefBrowser> browser, int viewX, int viewY, int& screenX, int& screenY) override;
  bool GetScreenInfo(CefRefPtr<CefBrowser> browser, CefScreenInfo& screen_info) override;
  void OnPopupShow(CefRefPtr<CefBrowser> browser, bool show) override;
  void OnPopupSize(CefRefPtr<CefBrowser> browser, const CefRect& rect) override;
  void OnPaint(CefRefPtr<CefBrowser> browser, cef_paint_element_type_t type, const std::vector<CefRect>& dirtyRects,
               const void* buffer, int width, int height) override;
  void OnCursorChange(CefRefPtr<CefBrowser> browser, CefCursorHandle cursor, cef_cursor_type_t type,
                      const CefCursorInfo& custom_cursor_info) override;
  bool StartDragging(CefRefPtr<CefBrowser> browser, CefRefPtr<CefDragData> drag_data,
                     cef_drag_operations_mask_t allowed_ops, int x, int y) override;
  void UpdateDragCursor(CefRefPtr<CefBrowser> browser, cef_drag_operations_mask_t operation) override;
  void OnImeCompositionRangeChanged(CefRefPtr<CefBrowser> browser, const CefRange& range,
                                    const std::vector<CefRect>& character_bounds) override;
  void UpdateAccessibilityTree(CefRefPtr<CefValue> value) override;

 private:
  void MakeView(platform::desktop::View* parent_view, const platform::desktop::Rect& frame);
  OsrRenderer renderer_;
  // The base lets its handler go when the browser ends; this one is kept to
  // the end, so that no render callback can ever reach a window that went.
  const CefRefPtr<ClientHandlerOsr> osr_handler_;
  // Held as well as by its superview, so that a view its window let go of
  // is never reached after it went.
  CefRefPtr<BrowserOpenGLView> nsview_;
  bool hidden_ = false;
  bool painting_popup_ = false;
};

}  // namespace client
