// A browser of the engine: its frames, navigation, renderer and host side.
#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "include/cef_browser.h"
#include "include/cef_client.h"
#include "include/cef_request_context.h"
#include "platform/framework/engine/frame_impl.h"
#include "platform/framework/engine/load_result.h"
#include "platform/framework/engine/renderer_host.h"

namespace cef_engine {

class BrowserImpl : public CefBrowser, public CefBrowserHost, public RendererHost::Delegate {
 public:
  // UI thread. Use Create(): a browser needs a reference before it starts.
  static CefRefPtr<BrowserImpl> Create(const CefWindowInfo& window_info, CefRefPtr<CefClient> client,
                                       const std::string& url, const CefBrowserSettings& settings,
                                       CefRefPtr<CefRequestContext> request_context, bool is_popup,
                                       CefWindowHandle opener);

  // The live browser with this identifier, or null. UI thread.
  static CefRefPtr<BrowserImpl> FromIdentifier(int identifier);
  // Every live browser. UI thread.
  static std::vector<CefRefPtr<BrowserImpl>> All();

  // CefBrowser
  CefRefPtr<CefBrowserHost> GetHost() override { return this; }
  bool CanGoBack() override;
  void GoBack() override;
  bool CanGoForward() override;
  void GoForward() override;
  bool IsLoading() override;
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
  void SetMouseCursorChangeDisabled(bool disabled) override;
  bool IsMouseCursorChangeDisabled() override;
  bool IsWindowRenderingDisabled() override { return window_info_.windowless_rendering_enabled != 0; }
  void WasResized() override {}
  void WasHidden(bool hidden) override;
  void NotifyScreenInfoChanged() override {}
  void NotifyMoveOrResizeStarted() override {}
  int GetWindowlessFrameRate() override;
  void SetWindowlessFrameRate(int frame_rate) override;
  void SetAccessibilityState(cef_state_t accessibility_state) override;
  void SetAutoResizeEnabled(bool enabled, const CefSize& min_size, const CefSize& max_size) override;
  void SendKeyEvent(const CefKeyEvent& event) override;

  // Engine side. UI thread unless said otherwise.
  void Navigate(CefRefPtr<FrameImpl> frame, CefRefPtr<CefRequest> request, cef_transition_type_t transition);
  void CommitString(CefRefPtr<FrameImpl> frame, const std::string& html, const std::string& url);
  // Any thread.
  bool SendToRenderer(const ipc::Message& message);
  // Closes without asking the client (framework shutdown).
  void Destroy();
  // Observable state for tests and the desktop layer.
  bool IsClosed() const { return closed_; }
  cef_state_t accessibility_state() const { return accessibility_state_; }
  bool is_hidden() const { return hidden_; }

 private:
  BrowserImpl(const CefWindowInfo& window_info, CefRefPtr<CefClient> client, const CefBrowserSettings& settings,
              CefRefPtr<CefRequestContext> request_context, bool is_popup, CefWindowHandle opener);

  // The navigation a frame is waiting for.
  struct PendingLoad {
    uint64_t id = 0;
    CefRefPtr<CefRequest> request;
    cef_transition_type_t transition = TT_EXPLICIT;
    bool committed = false;
    bool from_history = false;
    int http_status = 0;
  };

  CefRefPtr<CefClient> Client() const;
  void Start(const std::string& url);
  bool EnsureRenderer();
  CefRefPtr<FrameImpl> CreateFrame(int64_t parent, const std::string& name);
  CefRefPtr<FrameImpl> FindFrame(int64_t identifier);
  void OnLoadDone(CefRefPtr<FrameImpl> frame, uint64_t load_id, const LoadResult& result);
  void Commit(CefRefPtr<FrameImpl> frame, const std::string& url, const std::string& html);
  void AbortPendingLoad(CefRefPtr<FrameImpl> frame);
  void FinishLoad(CefRefPtr<FrameImpl> frame);
  void UpdateLoadingState();
  void NavigateMainFrame(const std::string& url, cef_transition_type_t transition, int flags);

  // RendererHost::Delegate
  void OnRendererMessage(const ipc::Message& message) override;
  void OnRendererTerminated(cef_termination_status_t status) override;

  void OnProcessMessageFromRenderer(ipc::MessageReader& reader);
  void OnConsoleMessage(ipc::MessageReader& reader);
  void OnRunDialog(ipc::MessageReader& reader);
  void OnOpenPopup(ipc::MessageReader& reader);
  void OnTitleChanged(ipc::MessageReader& reader);
  void OnNavigateRequest(ipc::MessageReader& reader);
  void OnLoadSubframe(ipc::MessageReader& reader);
  void OnFetchResource(ipc::MessageReader& reader);
  void OnDocumentLoaded(ipc::MessageReader& reader);

  const int identifier_;
  const CefWindowInfo window_info_;
  // Released once the browser has closed, so a client that keeps its
  // browser does not keep it alive.
  mutable std::mutex client_mutex_;
  CefRefPtr<CefClient> client_;
  const CefBrowserSettings settings_;
  const CefRefPtr<CefRequestContext> request_context_;
  const bool is_popup_;
  const CefWindowHandle opener_;
  CefWindowHandle view_ = nullptr;
  // Set before the browser is handed out, then only read.
  CefRefPtr<CefExtension> extension_;

  mutable std::mutex frames_mutex_;
  std::map<int64_t, CefRefPtr<FrameImpl>> frames_;
  CefRefPtr<FrameImpl> main_frame_;
  uint32_t next_frame_number_ = 0;

  // UI thread.
  std::map<int64_t, PendingLoad> pending_loads_;
  uint64_t next_load_id_ = 1;
  bool is_loading_ = false;
  std::vector<std::string> history_;
  size_t history_index_ = 0;
  bool history_navigation_ = false;
  scoped_refptr<RendererHost> renderer_;
  std::atomic<bool> closed_{false};
  bool hidden_ = false;
  double zoom_level_ = 0;
  bool cursor_change_disabled_ = false;
  int windowless_frame_rate_ = 30;
  cef_state_t accessibility_state_ = STATE_DEFAULT;
  CefRefPtr<CefBrowser> devtools_;

  IMPLEMENT_REFCOUNTING(BrowserImpl);
};

}  // namespace cef_engine
