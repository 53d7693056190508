#pragma once

#include <cstdint>
#include <vector>

#include "include/cef_frame.h"
#include "include/cef_process_message.h"
#include "include/internal/cef_types_wrappers.h"
#include "include/internal/cef_window_info.h"
#include "include/internal/cef_windowless_types.h"

class CefBrowser;
class CefDragData;
class CefClient;
class CefExtension;
class CefRequestContext;

class CefRunFileDialogCallback : public virtual CefBaseRefCounted {
 public:
  // UI thread. `file_paths` is empty when the dialog was dismissed without a
  // choice.
  virtual void OnFileDialogDismissed(int selected_accept_filter, const std::vector<CefString>& file_paths) = 0;
};

class CefPdfPrintCallback : public virtual CefBaseRefCounted {
 public:
  // UI thread.
  virtual void OnPdfPrintFinished(const CefString& path, bool ok) = 0;
};

// The browser-process side of a browser: its view, focus, zoom, developer
// tools and life. UI thread unless said otherwise.
class CefBrowserHost : public virtual CefBaseRefCounted {
 public:
  // Creates a browser asynchronously; the client hears OnAfterCreated. Any
  // thread. `request_context` null means the global context.
  static bool CreateBrowser(const CefWindowInfo& windowInfo, CefRefPtr<CefClient> client, const CefString& url,
                            const CefBrowserSettings& settings, CefRefPtr<CefRequestContext> request_context);
  // The same on the UI thread, returning the browser.
  static CefRefPtr<CefBrowser> CreateBrowserSync(const CefWindowInfo& windowInfo, CefRefPtr<CefClient> client,
                                                 const CefString& url, const CefBrowserSettings& settings,
                                                 CefRefPtr<CefRequestContext> request_context);

  virtual CefRefPtr<CefBrowser> GetBrowser() = 0;
  // Asks the client (DoClose) and then closes the browser; the client hears
  // OnBeforeClose. `force_close` skips the page's unload handler.
  virtual void CloseBrowser(bool force_close) = 0;
  virtual void SetFocus(bool focus) = 0;
  // The browser's own view, a child of the parent view it was created in;
  // null for a windowless browser.
  virtual CefWindowHandle GetWindowHandle() = 0;
  virtual CefWindowHandle GetOpenerWindowHandle() = 0;
  virtual CefRefPtr<CefClient> GetClient() = 0;
  virtual CefRefPtr<CefRequestContext> GetRequestContext() = 0;
  virtual double GetZoomLevel() = 0;
  // Any thread; off the UI thread the change is made there later.
  virtual void SetZoomLevel(double zoomLevel) = 0;
  // Shows the print dialog for the browser's window and prints as the user
  // chooses there; returns at once. Tests read the requests through
  // cef_testing::PrintRequests.
  virtual void Print() = 0;
  // Writes the page as laid out for print to the PDF file `path`; the
  // callback hears when the file is written, or that it could not be.
  virtual void PrintToPDF(const CefString& path, const CefPdfPrintSettings& settings,
                          CefRefPtr<CefPdfPrintCallback> callback) = 0;
  // Shows the desktop's file dialog; returns at once. `mode` is a
  // FileDialogMode with its flags; `accept_filters` are extensions (".pdf")
  // or MIME types.
  virtual void RunFileDialog(FileDialogMode mode, const CefString& title, const CefString& default_file_path,
                             const std::vector<CefString>& accept_filters, int selected_accept_filter,
                             CefRefPtr<CefRunFileDialogCallback> callback) = 0;
  // The extension this browser hosts, or null.
  virtual CefRefPtr<CefExtension> GetExtension() = 0;
  virtual void ShowDevTools(const CefWindowInfo& windowInfo, CefRefPtr<CefClient> client,
                            const CefBrowserSettings& settings, const CefPoint& inspect_element_at) = 0;
  virtual void CloseDevTools() = 0;
  virtual bool HasDevTools() = 0;
  virtual void SetMouseCursorChangeDisabled(bool disabled) = 0;
  virtual bool IsMouseCursorChangeDisabled() = 0;
  virtual bool IsWindowRenderingDisabled() = 0;
  virtual void WasResized() = 0;
  virtual void WasHidden(bool hidden) = 0;
  virtual void NotifyScreenInfoChanged() = 0;
  virtual void NotifyMoveOrResizeStarted() = 0;
  virtual int GetWindowlessFrameRate() = 0;
  virtual void SetWindowlessFrameRate(int frame_rate) = 0;
  virtual void SetAccessibilityState(cef_state_t accessibility_state) = 0;
  virtual void SetAutoResizeEnabled(bool enabled, const CefSize& min_size, const CefSize& max_size) = 0;
  // A key event from the desktop: the client's keyboard handler sees it
  // first, then the page.
  virtual void SendKeyEvent(const CefKeyEvent& event) = 0;

  // Windowless browsers only; the others ignore these. Any thread.
  // Paints `type` again whole.
  virtual void Invalidate(PaintElementType type) = 0;
  virtual void SendMouseClickEvent(const CefMouseEvent& event, MouseButtonType type, bool mouse_up,
                                   int click_count) = 0;
  virtual void SendMouseMoveEvent(const CefMouseEvent& event, bool mouse_leave) = 0;
  virtual void SendMouseWheelEvent(const CefMouseEvent& event, int delta_x, int delta_y) = 0;
  virtual void SendFocusEvent(bool set_focus) = 0;
  virtual void SendCaptureLostEvent() = 0;
  // The input method's composition in the focused editable element: its
  // text, with the cursor at `selection_range`'s end. An empty text ends it.
  virtual void ImeSetComposition(const CefString& text, const std::vector<CefCompositionUnderline>& underlines,
                                 const CefRange& replacement_range, const CefRange& selection_range) = 0;
  // Ends the composition with `text` typed in its place.
  virtual void ImeCommitText(const CefString& text, const CefRange& replacement_range, int relative_cursor_pos) = 0;
  // Ends the composition with its text as it stands.
  virtual void ImeFinishComposingText(bool keep_selection) = 0;
  virtual void ImeCancelComposition() = 0;
  // A system drag over the view, carrying `drag_data`; `event` is where it
  // is. The page's answer comes back through the render handler's
  // UpdateDragCursor.
  virtual void DragTargetDragEnter(CefRefPtr<CefDragData> drag_data, const CefMouseEvent& event,
                                   cef_drag_operations_mask_t allowed_ops) = 0;
  virtual void DragTargetDragOver(const CefMouseEvent& event, cef_drag_operations_mask_t allowed_ops) = 0;
  virtual void DragTargetDragLeave() = 0;
  virtual void DragTargetDrop(const CefMouseEvent& event) = 0;
  // The drag the render handler's StartDragging began has ended at (x, y)
  // of the view with `op`; then that the system's drag is over.
  virtual void DragSourceEndedAt(int x, int y, cef_drag_operations_mask_t op) = 0;
  virtual void DragSourceSystemDragEnded() = 0;
};

// A browser: its frames, its navigation and its renderer.
class CefBrowser : public virtual CefBaseRefCounted {
 public:
  virtual CefRefPtr<CefBrowserHost> GetHost() = 0;
  virtual bool CanGoBack() = 0;
  virtual void GoBack() = 0;
  virtual bool CanGoForward() = 0;
  virtual void GoForward() = 0;
  virtual bool IsLoading() = 0;
  virtual void Reload() = 0;
  virtual void ReloadIgnoreCache() = 0;
  virtual void StopLoad() = 0;
  // Unique in the process, counted from 1.
  virtual int GetIdentifier() = 0;
  virtual bool IsSame(CefRefPtr<CefBrowser> that) = 0;
  virtual bool IsPopup() = 0;
  virtual bool HasDocument() = 0;
  virtual CefRefPtr<CefFrame> GetMainFrame() = 0;
  virtual CefRefPtr<CefFrame> GetFocusedFrame() = 0;
  virtual CefRefPtr<CefFrame> GetFrame(int64_t identifier) = 0;
  virtual size_t GetFrameCount() = 0;
  virtual void GetFrameIdentifiers(std::vector<int64_t>& identifiers) = 0;
  // Sends `message` to the browser's renderer (or, in a renderer, to the
  // browser process).
  virtual bool SendProcessMessage(CefProcessId target_process, CefRefPtr<CefProcessMessage> message) = 0;
};
