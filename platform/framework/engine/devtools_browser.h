// The developer tools of a browser: WebKit's inspector of its web view, in
// the view the client's window info names (without one, in a window of the
// engine's own off the screen), as a browser of its own for the client's
// life-span and load handlers. WebKit's inspector page is no web view of
// the framework's: it has no frames, loads or page messages of its own, and
// reports one finished load once it shows. UI thread.
#pragma once

#include <atomic>
#include <mutex>
#include <string>

#include "include/cef_browser.h"
#include "include/cef_client.h"
#include "include/cef_request_context.h"
#include "platform/framework/engine/widget_host.h"

typedef struct _WebKitWebInspector WebKitWebInspector;
typedef struct _WebKitWebView WebKitWebView;

namespace cef_engine {

class DevToolsBrowser : public CefBrowser, public CefBrowserHost {
 public:
  // Shows the inspector of `inspected`; the client hears OnAfterCreated once
  // WebKit has made it.
  static CefRefPtr<DevToolsBrowser> Open(WebKitWebView* inspected, const CefWindowInfo& window_info,
                                         CefRefPtr<CefClient> client, CefRefPtr<CefRequestContext> request_context);

  // Brings the open inspector to the front.
  void Show();
  bool IsClosed() const { return closed_; }
  // Closes without asking the client.
  void Destroy();

  // CefBrowser
  CefRefPtr<CefBrowserHost> GetHost() override { return this; }
  bool CanGoBack() override { return false; }
  void GoBack() override {}
  bool CanGoForward() override { return false; }
  void GoForward() override {}
  bool IsLoading() override { return false; }
  void Reload() override {}
  void ReloadIgnoreCache() override {}
  void StopLoad() override {}
  int GetIdentifier() override { return identifier_; }
  bool IsSame(CefRefPtr<CefBrowser> that) override { return that && that->GetIdentifier() == identifier_; }
  bool IsPopup() override { return true; }
  bool HasDocument() override { return view_ != nullptr; }
  CefRefPtr<CefFrame> GetMainFrame() override;
  CefRefPtr<CefFrame> GetFocusedFrame() override { return GetMainFrame(); }
  CefRefPtr<CefFrame> GetFrame(int64_t identifier) override;
  size_t GetFrameCount() override { return closed_ ? 0 : 1; }
  void GetFrameIdentifiers(std::vector<int64_t>& identifiers) override;
  bool SendProcessMessage(CefProcessId, CefRefPtr<CefProcessMessage>) override { return false; }

  // CefBrowserHost
  CefRefPtr<CefBrowser> GetBrowser() override { return this; }
  void CloseBrowser(bool force_close) override;
  void SetFocus(bool focus) override;
  CefWindowHandle GetWindowHandle() override { return view_; }
  CefWindowHandle GetOpenerWindowHandle() override { return nullptr; }
  CefRefPtr<CefClient> GetClient() override { return client_; }
  CefRefPtr<CefRequestContext> GetRequestContext() override { return request_context_; }
  double GetZoomLevel() override { return 0; }
  void SetZoomLevel(double) override {}
  void Print() override {}
  void PrintToPDF(const CefString& path, const CefPdfPrintSettings&, CefRefPtr<CefPdfPrintCallback> callback) override;
  void RunFileDialog(FileDialogMode, const CefString&, const CefString&, const std::vector<CefString>&, int selected,
                     CefRefPtr<CefRunFileDialogCallback> callback) override;
  CefRefPtr<CefExtension> GetExtension() override { return nullptr; }
  void ShowDevTools(const CefWindowInfo&, CefRefPtr<CefClient>, const CefBrowserSettings&, const CefPoint&) override {}
  void CloseDevTools() override {}
  bool HasDevTools() override { return false; }
  void SetMouseCursorChangeDisabled(bool disabled) override { cursor_change_disabled_ = disabled; }
  bool IsMouseCursorChangeDisabled() override { return cursor_change_disabled_; }
  bool IsWindowRenderingDisabled() override { return false; }
  void WasResized() override {}
  void WasHidden(bool) override {}
  void NotifyScreenInfoChanged() override {}
  void NotifyMoveOrResizeStarted() override {}
  int GetWindowlessFrameRate() override { return 0; }
  void SetWindowlessFrameRate(int) override {}
  void SetAccessibilityState(cef_state_t) override {}
  void SetAutoResizeEnabled(bool, const CefSize&, const CefSize&) override {}
  void SendKeyEvent(const CefKeyEvent&) override {}
  // The inspector is never windowless.
  void Invalidate(PaintElementType) override {}
  void SendMouseClickEvent(const CefMouseEvent&, MouseButtonType, bool, int) override {}
  void SendMouseMoveEvent(const CefMouseEvent&, bool) override {}
  void SendMouseWheelEvent(const CefMouseEvent&, int, int) override {}
  void SendFocusEvent(bool) override {}
  void SendCaptureLostEvent() override {}
  void ImeSetComposition(const CefString&, const std::vector<CefCompositionUnderline>&, const CefRange&,
                         const CefRange&) override {}
  void ImeCommitText(const CefString&, const CefRange&, int) override {}
  void ImeFinishComposingText(bool) override {}
  void ImeCancelComposition() override {}
  void DragTargetDragEnter(CefRefPtr<CefDragData>, const CefMouseEvent&, cef_drag_operations_mask_t) override {}
  void DragTargetDragOver(const CefMouseEvent&, cef_drag_operations_mask_t) override {}
  void DragTargetDragLeave() override {}
  void DragTargetDrop(const CefMouseEvent&) override {}
  void DragSourceEndedAt(int, int, cef_drag_operations_mask_t) override {}
  void DragSourceSystemDragEnded() override {}

 private:
  DevToolsBrowser(WebKitWebInspector* inspector, const CefWindowInfo& window_info, CefRefPtr<CefClient> client,
                  CefRefPtr<CefRequestContext> request_context);

  // The inspector's signals.
  static int OpenWindow(WebKitWebInspector* inspector, void* self);
  static int Attach(WebKitWebInspector* inspector, void* self);
  static int BringToFront(WebKitWebInspector* inspector, void* self);
  static void Closed(WebKitWebInspector* inspector, void* self);

  void OnOpenWindow();
  void Present();
  void ReportLoad();

  const int identifier_;
  WebKitWebInspector* inspector_;  // Ours until the browser closes.
  const CefWindowInfo window_info_;
  CefRefPtr<CefClient> client_;
  const CefRefPtr<CefRequestContext> request_context_;
  std::mutex frame_mutex_;
  // Holds the browser too, until the browser closes.
  CefRefPtr<CefFrame> main_frame_;
  WidgetHost host_;
  CefWindowHandle view_ = nullptr;
  std::atomic<bool> closed_{false};
  bool cursor_change_disabled_ = false;

  IMPLEMENT_REFCOUNTING(DevToolsBrowser);
};

}  // namespace cef_engine
