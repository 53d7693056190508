// A browser of the engine: a WebKit web view, its frames as the renderer
// reports them, and the framework's handler calls that WebKit's signals
// become (web_view_signals.h connects them).
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "include/cef_browser.h"
#include "include/cef_client.h"
#include "include/cef_request_context.h"
#include "platform/framework/engine/devtools_browser.h"
#include "platform/framework/engine/frame_impl.h"
#include "platform/framework/engine/keys_sent_to_page.h"
#include "platform/framework/engine/offscreen_view.h"
#include "platform/framework/engine/widget_host.h"
#include "platform/framework/ipc/message.h"

typedef struct _GError GError;
typedef struct _GdkDragContext GdkDragContext;
typedef struct _GdkEventKey GdkEventKey;
typedef union _GdkEvent GdkEvent;
typedef struct _WebKitContextMenu WebKitContextMenu;
typedef struct _WebKitHitTestResult WebKitHitTestResult;
typedef struct _GTlsCertificate GTlsCertificate;
typedef struct _GtkWidget GtkWidget;
typedef struct _WebKitFileChooserRequest WebKitFileChooserRequest;
typedef struct _WebKitNavigationAction WebKitNavigationAction;
typedef struct _WebKitPermissionRequest WebKitPermissionRequest;
typedef struct _WebKitResponsePolicyDecision WebKitResponsePolicyDecision;
typedef struct _WebKitScriptDialog WebKitScriptDialog;
typedef struct _WebKitWebView WebKitWebView;

namespace cef_engine {

class BrowserImpl : public CefBrowser, public CefBrowserHost {
 public:
  // UI thread. Use Create(): a browser needs a reference before it starts.
  // Popups are made by their opener (OnPopup), whose web process they share.
  static CefRefPtr<BrowserImpl> Create(const CefWindowInfo& window_info, CefRefPtr<CefClient> client,
                                       const std::string& url, const CefBrowserSettings& settings,
                                       CefRefPtr<CefRequestContext> request_context);

  // The live browser with this identifier, or null. Any thread.
  static CefRefPtr<BrowserImpl> FromIdentifier(int identifier);
  // The live browser of this web view, or null. UI thread.
  static CefRefPtr<BrowserImpl> FromWebView(WebKitWebView* web_view);
  // Every live browser. Any thread.
  static std::vector<CefRefPtr<BrowserImpl>> All();

  ~BrowserImpl() override;

  // CefBrowser
  CefRefPtr<CefBrowserHost> GetHost() override { return this; }
  bool CanGoBack() override;
  void GoBack() override;
  bool CanGoForward() override;
  void GoForward() override;
  bool IsLoading() override { return is_loading_; }
  void Reload() override;
  void ReloadIgnoreCache() override;
  void StopLoad() override;
  int GetIdentifier() override { return identifier_; }
  bool IsSame(CefRefPtr<CefBrowser> that) override;
  bool IsPopup() override { return is_popup_; }
  bool HasDocument() override;
  CefRefPtr<CefFrame> GetMainFrame() override;
  CefRefPtr<CefFrame> GetFocusedFrame() override;
  CefRefPtr<CefFrame> GetFrame(int64_t identifier) override;
  size_t GetFrameCount() override;
  void GetFrameIdentifiers(std::vector<int64_t>& identifiers) override;
  bool SendProcessMessage(CefProcessId target_process, CefRefPtr<CefProcessMessage> message) override;

  // CefBrowserHost
  CefRefPtr<CefBrowser> GetBrowser() override { return this; }
  void CloseBrowser(bool force_close) override;
  void SetFocus(bool focus) override;
  CefWindowHandle GetWindowHandle() override { return view_; }
  CefWindowHandle GetOpenerWindowHandle() override { return opener_; }
  CefRefPtr<CefClient> GetClient() override { return Client(); }
  CefRefPtr<CefRequestContext> GetRequestContext() override { return request_context_; }
  double GetZoomLevel() override;
  void SetZoomLevel(double zoom_level) override;
  void Print() override;
  void PrintToPDF(const CefString& path, const CefPdfPrintSettings& settings,
                  CefRefPtr<CefPdfPrintCallback> callback) override;
  void RunFileDialog(FileDialogMode mode, const CefString& title, const CefString& default_file_path,
                     const std::vector<CefString>& accept_filters, int selected_accept_filter,
                     CefRefPtr<CefRunFileDialogCallback> callback) override;
  CefRefPtr<CefExtension> GetExtension() override { return extension_; }
  void ShowDevTools(const CefWindowInfo& window_info, CefRefPtr<CefClient> client,
                    const CefBrowserSettings& settings, const CefPoint& inspect_element_at) override;
  void CloseDevTools() override;
  bool HasDevTools() override;
  void SetMouseCursorChangeDisabled(bool disabled) override { cursor_change_disabled_ = disabled; }
  bool IsMouseCursorChangeDisabled() override { return cursor_change_disabled_; }
  bool IsWindowRenderingDisabled() override { return window_info_.windowless_rendering_enabled != 0; }
  void WasResized() override;
  void WasHidden(bool hidden) override;
  void NotifyScreenInfoChanged() override {}
  void NotifyMoveOrResizeStarted() override {}
  int GetWindowlessFrameRate() override { return windowless_frame_rate_; }
  void SetWindowlessFrameRate(int frame_rate) override;
  // Windowless browsers read their page's tree while it is on.
  void SetAccessibilityState(cef_state_t accessibility_state) override;
  void SetAutoResizeEnabled(bool, const CefSize&, const CefSize&) override {}
  void SendKeyEvent(const CefKeyEvent& event) override;
  // browser_impl_windowless.cc
  void Invalidate(PaintElementType type) override;
  void SendMouseClickEvent(const CefMouseEvent& event, MouseButtonType type, bool mouse_up,
                           int click_count) override;
  void SendMouseMoveEvent(const CefMouseEvent& event, bool mouse_leave) override;
  void SendMouseWheelEvent(const CefMouseEvent& event, int delta_x, int delta_y) override;
  void SendFocusEvent(bool set_focus) override;
  void SendCaptureLostEvent() override;
  void ImeSetComposition(const CefString& text, const std::vector<CefCompositionUnderline>& underlines,
                         const CefRange& replacement_range, const CefRange& selection_range) override;
  void ImeCommitText(const CefString& text, const CefRange& replacement_range, int relative_cursor_pos) override;
  void ImeFinishComposingText(bool keep_selection) override;
  void ImeCancelComposition() override;
  // browser_impl_drag.cc
  void DragTargetDragEnter(CefRefPtr<CefDragData> drag_data, const CefMouseEvent& event,
                           cef_drag_operations_mask_t allowed_ops) override;
  void DragTargetDragOver(const CefMouseEvent& event, cef_drag_operations_mask_t allowed_ops) override;
  void DragTargetDragLeave() override;
  void DragTargetDrop(const CefMouseEvent& event) override;
  void DragSourceEndedAt(int x, int y, cef_drag_operations_mask_t op) override;
  void DragSourceSystemDragEnded() override;

  // Engine side. UI thread unless said otherwise.
  WebKitWebView* web_view() const { return web_view_; }
  // Any thread; messages keep their order.
  void SendToPage(const ipc::Message& message);
  // Asks the page; `reply` gets its one string answer (empty when the page
  // could not answer).
  void AskPage(const ipc::Message& message, std::function<void(const std::string&)> reply);
  void LoadMainFrame(CefRefPtr<CefRequest> request);
  void LoadMainFrameString(const std::string& html, const std::string& url);
  void ExecuteEditingCommand(const char* command);
  // Closes without asking the client (framework shutdown).
  void Destroy();
  // Observable state for tests and the desktop layer.
  bool IsClosed() const { return closed_; }
  cef_state_t accessibility_state() const { return accessibility_state_; }
  bool is_hidden() const { return hidden_; }

  // What WebKit's signals become, one framework call each
  // (web_view_signals.cc). UI thread.
  void OnLoadStarted();
  void OnLoadCommitted();
  void OnLoadFinished();
  void OnLoadFailed(const std::string& failing_uri, const GError* error);
  // True when the client answers later (OnCertificateAnswer); WebKit ends
  // the others as failed.
  bool OnCertificateError(const std::string& failing_uri, GTlsCertificate* certificate, unsigned errors);
  // The client's answer for the certificate of load `serial`: allowed, the
  // certificate is trusted for its host and the load made again; else the
  // load fails. UI thread.
  void OnCertificateAnswer(uint64_t serial, bool allow);
  // What becomes of a frame's document once its response has come.
  enum class ResponsePolicy { kShow, kIgnore, kDownload };
  ResponsePolicy OnMainOrSubFrameResponse(WebKitResponsePolicyDecision* decision);
  // A navigation, or a new window (`new_window`): when it is a link opened
  // with the middle button or Control, as a tab would be, the client may
  // cancel it; else it opens here. True when WebKit is to drop it.
  bool OnLinkOpenedAsTab(WebKitNavigationAction* action, bool new_window);
  // The popup's web view, or null when the client declines it.
  GtkWidget* OnPopup(WebKitNavigationAction* action);
  void OnReadyToShow();
  void OnPageClose();
  void OnScriptDialog(WebKitScriptDialog* dialog);
  void OnWebProcessTerminated(cef_termination_status_t status);
  void OnTitleChanged(const std::string& title);
  void OnUriChanged(const std::string& uri);
  // The page's element takes the whole screen, or gives it back.
  void OnFullscreenChanged(bool fullscreen);
  void OnPageMessage(const ipc::Message& message);
  // A key the web view got: true when the client takes it before the page.
  bool OnKeyBeforePage(const GdkEventKey& event);
  // A key the page left alone: true when the client takes it.
  bool OnKeyLeftByPage(const GdkEventKey& event);
  void OnKeyReleaseGivenToPage(const GdkEventKey& event);
  void OnCharacterSent(const CefKeyEvent& event);
  // True when WebKit is to show no menu of its own.
  bool OnContextMenu(WebKitContextMenu* menu, const GdkEvent* event, WebKitHitTestResult* hit);
  void OnContextMenuHidden();
  // True when the request is answered (now or later); WebKit denies the
  // others.
  bool OnPermissionRequest(WebKitPermissionRequest* request);
  // A page's file input asks for files: the desktop's file dialog answers.
  void OnRunFileChooser(WebKitFileChooserRequest* request);
  // True when the client refuses the drag `context` brings in; asked once
  // per drag, as it first comes over the page.
  bool IsDragRefused(GdkDragContext* context);
  // The focus leaves the page with Tab (`next`) or Shift+Tab.
  void OnFocusLeaving(bool next);
  void OnWidgetDestroyed();

 private:
  BrowserImpl(const CefWindowInfo& window_info, CefRefPtr<CefClient> client, const CefBrowserSettings& settings,
              CefRefPtr<CefRequestContext> request_context, WebKitWebView* opener_view, CefWindowHandle opener);

  CefRefPtr<CefClient> Client() const;
  CefRefPtr<CefKeyboardHandler> KeyboardHandler() const;
  void Register();
  void Start(const std::string& url);
  void ShowView();
  void UpdateLoadingState(bool loading);
  void ForgetAwaitedCertificate();
  CefRefPtr<FrameImpl> FindFrame(int64_t identifier);
  void DropSubFrames();
  void OnFrameDocument(ipc::MessageReader& reader);
  void OnFrameGone(ipc::MessageReader& reader);
  void OnProcessMessage(ipc::MessageReader& reader);
  void OnConsoleMessage(ipc::MessageReader& reader);
  void OnEditableFocus(ipc::MessageReader& reader);
  CefRefPtr<CefContextMenuHandler> ContextMenuHandler() const;
  // The command chosen in the open context menu (-1 for none).
  void OnContextMenuChosen(int command_id, int event_flags);
  void RunMenuCommand(int command_id);
  // The end of context menu `serial`, when it is still the open one.
  void EndContextMenu(int serial);
  // Runs `task` now when on the UI thread, else posts it there.
  void OnUiThread(std::function<void(BrowserImpl*)> task);

  int identifier_ = 0;
  const CefWindowInfo window_info_;
  // Released once the browser has closed, so a client that keeps its
  // browser does not keep it alive.
  mutable std::mutex client_mutex_;
  CefRefPtr<CefClient> client_;
  const CefBrowserSettings settings_;
  const CefRefPtr<CefRequestContext> request_context_;
  const bool is_popup_;
  const CefWindowHandle opener_;
  WebKitWebView* web_view_ = nullptr;  // Ours until the browser closes.
  WidgetHost host_;
  CefRefPtr<OffscreenView> offscreen_;  // Windowless browsers.
  CefWindowHandle view_ = nullptr;
  // Set before the browser is handed out, then only read.
  CefRefPtr<CefExtension> extension_;

  mutable std::mutex frames_mutex_;
  std::map<int64_t, CefRefPtr<FrameImpl>> frames_;
  CefRefPtr<FrameImpl> main_frame_;

  // UI thread.
  std::atomic<bool> is_loading_{false};
  bool load_failed_ = false;
  bool provisional_ = false;
  int last_tls_error_ = 0;
  // The drag last asked about (held, so that a new one is never taken for
  // it) and the client's answer.
  GdkDragContext* drag_ = nullptr;
  bool drag_refused_ = false;
  // Counts the loads, so late answers find out whether theirs is current.
  uint64_t load_serial_ = 0;
  // The load waiting for the client's answer about its certificate.
  struct AwaitedCertificate {
    std::string uri;
    GTlsCertificate* certificate = nullptr;
  } awaited_certificate_;
  std::atomic<bool> closed_{false};
  bool hidden_ = false;
  bool cursor_change_disabled_ = false;
  int windowless_frame_rate_ = 30;
  double zoom_level_ = 0;  // the level set last, on the UI thread
  cef_state_t accessibility_state_ = STATE_DEFAULT;
  CefRefPtr<DevToolsBrowser> devtools_;
  KeysSentToPage keys_to_page_;
  // Where the open context menu was asked for.
  CefRefPtr<CefFrame> menu_frame_;
  CefRefPtr<CefContextMenuParams> menu_params_;
  int menu_serial_ = 0;
  int permission_requests_ = 0;
  // The page's focused element takes typed text, as its renderer last said.
  bool editable_focus_ = false;

  IMPLEMENT_REFCOUNTING(BrowserImpl);
};

}  // namespace cef_engine
