// The browser client of every browser: the shell's browser policy (no page
// dialogs, no context menu outside editable fields, popups to the system's
// browser, a view hidden until its first load, the error page) and the
// browser side of the message router.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "include/cef_client.h"
#include "include/wrapper/cef_message_router.h"
#include "include/wrapper/cef_resource_manager.h"

namespace client {

// One object is both the client and every handler it hands out, so all these roles share one
// lifetime. It may serve several browsers at once: the router, the resource manager and the
// delegate belong to the handler, not to a single browser, and reports that concern one browser's
// life name it.
class ClientHandler : public CefJSDialogHandler,
                      public CefClient,
                      public CefContextMenuHandler,
                      public CefDisplayHandler,
                      public CefDownloadHandler,
                      public CefDragHandler,
                      public CefFocusHandler,
                      public CefGeolocationHandler,
                      public CefKeyboardHandler,
                      public CefLifeSpanHandler,
                      public CefLoadHandler,
                      public CefRequestHandler {
 public:
  // What the handler reports to its browser window; always on the main thread.
  class Delegate {
   public:
    // Comes from OnAfterCreated. When it has to be posted, the browser may already be loading by
    // the time it arrives.
    virtual void OnBrowserCreated(CefRefPtr<CefBrowser> browser) = 0;
    // Comes from DoClose, before the framework goes on with closing.
    virtual void OnBrowserClosing(CefRefPtr<CefBrowser> browser) = 0;
    // Comes from OnBeforeClose. For the handler's last browser the message router is already gone
    // at this point.
    virtual void OnBrowserClosed(CefRefPtr<CefBrowser> browser) = 0;
    virtual void OnSetAddress(const std::string& url) = 0;
    virtual void OnSetTitle(const std::string& title) = 0;
    // The methods with a body are optional; a window has to implement the pure ones.
    virtual void OnSetFavicon(CefRefPtr<CefBaseRefCounted> image) { (void)image; }
    virtual void OnSetFullscreen(bool fullscreen) = 0;
    virtual void OnAutoResize(const CefSize& new_size) = 0;
    // The three values travel together, so they describe the same moment, though a newer state may
    // already be queued.
    virtual void OnSetLoadingState(bool is_loading, bool can_go_back, bool can_go_forward) = 0;
    // The reference is valid only during the call; a window that needs the regions later has to
    // copy them.
    virtual void OnSetDraggableRegions(const std::vector<CefDraggableRegion>& regions) = 0;
    virtual void OnTakeFocus(bool next) { (void)next; }
    virtual void OnBeforeContextMenu(CefRefPtr<CefMenuModel> model) { (void)model; }

   protected:
    // Protected, so the handler cannot delete its delegate through this type; ownership stays with
    // the window's side.
    virtual ~Delegate() = default;
  };

  // `delegate` is kept as a bare pointer. Its owner must call DetachDelegate before destroying it,
  // or a queued report would use a dead object. An empty `start_url` turns off the reload after a
  // renderer has died.
  ClientHandler(Delegate* delegate, bool osr_mode, const std::string& start_url);

  // Main thread (posts itself otherwise).
  void DetachDelegate();
  // Can be called from any thread; it moves itself to the framework's UI thread, not to the main
  // thread. The point selects the element to inspect.
  void ShowDevTools(CefRefPtr<CefBrowser> browser, const CefPoint& inspect_element_at);
  // The string is constant, so any thread may read it while the handler is alive.
  const std::string& start_url() const { return start_url_; }

  // CefClient
  CefRefPtr<CefContextMenuHandler> GetContextMenuHandler() override { return this; }
  // Each of these getters must return the object for its group of callbacks to be used: a null
  // handler means default behaviour.
  CefRefPtr<CefDisplayHandler> GetDisplayHandler() override { return this; }
  CefRefPtr<CefDownloadHandler> GetDownloadHandler() override { return this; }
  CefRefPtr<CefDragHandler> GetDragHandler() override { return this; }
  CefRefPtr<CefFocusHandler> GetFocusHandler() override { return this; }
  CefRefPtr<CefGeolocationHandler> GetGeolocationHandler() override { return this; }
  CefRefPtr<CefKeyboardHandler> GetKeyboardHandler() override { return this; }
  CefRefPtr<CefLifeSpanHandler> GetLifeSpanHandler() override { return this; }
  CefRefPtr<CefLoadHandler> GetLoadHandler() override { return this; }
  CefRefPtr<CefRequestHandler> GetRequestHandler() override { return this; }
  CefRefPtr<CefJSDialogHandler> GetJSDialogHandler() override { return this; }
  // The router gets each message first, and true stops further handling. Before the first browser
  // and after the last there is no router, and only the focus message is recognized.
  bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefProcessId source_process,
                                CefRefPtr<CefProcessMessage> message) override;

  // CefJSDialogHandler
  bool OnJSDialog(CefRefPtr<CefBrowser> browser, const CefString& origin_url, cef_jsdialog_type_t dialog_type,
                  const CefString& message_text, const CefString& default_prompt_text,
                  CefRefPtr<CefJSDialogCallback> callback, bool& suppress_message) override;

  // CefContextMenuHandler
  void OnBeforeContextMenu(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                           CefRefPtr<CefContextMenuParams> params, CefRefPtr<CefMenuModel> model) override;
  bool OnContextMenuCommand(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                            CefRefPtr<CefContextMenuParams> params, int command_id, int event_flags) override;

  // CefDisplayHandler
  void OnAddressChange(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, const CefString& url) override;
  void OnTitleChange(CefRefPtr<CefBrowser> browser, const CefString& title) override;
  void OnFaviconURLChange(CefRefPtr<CefBrowser> browser, const std::vector<CefString>& icon_urls) override;
  void OnFullscreenModeChange(CefRefPtr<CefBrowser> browser, bool fullscreen) override;
  bool OnConsoleMessage(CefRefPtr<CefBrowser> browser, const CefString& message, const CefString& source,
                        int line) override;
  // OnAfterCreated turns automatic sizing on for extension browsers and sets its limits.
  bool OnAutoResize(CefRefPtr<CefBrowser> browser, const CefSize& new_size) override;

  // CefDownloadHandler
  void OnBeforeDownload(CefRefPtr<CefBrowser> browser, CefRefPtr<CefDownloadItem> download_item,
                        const CefString& suggested_name, CefRefPtr<CefBeforeDownloadCallback> callback) override;
  void OnDownloadUpdated(CefRefPtr<CefBrowser> browser, CefRefPtr<CefDownloadItem> download_item,
                         CefRefPtr<CefDownloadItemCallback> callback) override;

  // CefDragHandler
  bool OnDragEnter(CefRefPtr<CefBrowser> browser, CefRefPtr<CefDragData> drag_data,
                   cef_drag_operations_mask_t mask) override;
  void OnDraggableRegionsChanged(CefRefPtr<CefBrowser> browser,
                                 const std::vector<CefDraggableRegion>& regions) override;

  // CefFocusHandler
  void OnTakeFocus(CefRefPtr<CefBrowser> browser, bool next) override;

  // CefGeolocationHandler
  bool OnRequestGeolocationPermission(CefRefPtr<CefBrowser> browser, const CefString& requesting_url,
                                      int request_id, CefRefPtr<CefGeolocationCallback> callback) override;

  // CefKeyboardHandler
  bool OnPreKeyEvent(CefRefPtr<CefBrowser> browser, const CefKeyEvent& event, CefEventHandle os_event,
                     bool* is_keyboard_shortcut) override;

  // CefLifeSpanHandler
  bool OnBeforePopup(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, const CefString& target_url,
                     const CefString& target_frame_name, cef_window_open_disposition_t target_disposition,
                     bool user_gesture, const CefPopupFeatures& popup_features, CefWindowInfo& window_info,
                     CefRefPtr<CefClient>& client, CefBrowserSettings& settings,
                     bool* no_javascript_access) override;
  // Pairs with OnBeforeClose: each call adds one to the count that decides how long the router
  // lives.
  void OnAfterCreated(CefRefPtr<CefBrowser> browser) override;
  // Only announces the closing; it does not hold it up or veto it.
  bool DoClose(CefRefPtr<CefBrowser> browser) override;
  // The last callback for a browser, so references to it should be dropped in answer to it.
  void OnBeforeClose(CefRefPtr<CefBrowser> browser) override;

  // CefLoadHandler
  void OnLoadingStateChange(CefRefPtr<CefBrowser> browser, bool is_loading, bool can_go_back,
                            bool can_go_forward) override;
  // Deliberately without effect: the view appears at the end of a load, not at its start.
  void OnLoadStart(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                   cef_transition_type_t transition_type) override;
  // Acts only while the view is hidden, so later loads and further frames pass through without
  // effect.
  void OnLoadEnd(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, int http_status_code) override;
  // Shows the error page in the frame that failed, except for aborted loads, one external scheme
  // and the error page itself.
  void OnLoadError(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, ErrorCode error_code,
                   const CefString& error_text, const CefString& failed_url) override;

  // CefRequestHandler
  bool OnBeforeBrowse(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, CefRefPtr<CefRequest> request,
                      bool is_redirect) override;
  // Returns true, which cancels navigations that would open in another tab or window.
  bool OnOpenURLFromTab(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, const CefString& target_url,
                        cef_window_open_disposition_t target_disposition, bool user_gesture) override;
  // Passed to the resource manager together with GetResourceHandler: the manager decides here what
  // will answer the request and hands it out there, so both must go to the same object.
  cef_return_value_t OnBeforeResourceLoad(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                          CefRefPtr<CefRequest> request,
                                          CefRefPtr<CefRequestCallback> callback) override;
  CefRefPtr<CefResourceHandler> GetResourceHandler(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                                   CefRefPtr<CefRequest> request) override;
  // The filters come from the test runner, not from the resource manager.
  CefRefPtr<CefResponseFilter> GetResourceResponseFilter(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                                         CefRefPtr<CefRequest> request,
                                                         CefRefPtr<CefResponse> response) override;
  // Answers through the callback before returning, and returns true for a refusal as well, since
  // true only says that the request was dealt with.
  bool OnQuotaRequest(CefRefPtr<CefBrowser> browser, const CefString& origin_url, int64_t new_size,
                      CefRefPtr<CefRequestCallback> callback) override;
  // Can only switch the permission on; for other addresses the value set by the framework stands.
  void OnProtocolExecution(CefRefPtr<CefBrowser> browser, const CefString& url, bool& allow_os_execution) override;
  // Returns false on every path, which cancels the request, whether or not the error page is
  // loaded.
  bool OnCertificateError(CefRefPtr<CefBrowser> browser, cef_errorcode_t cert_error, const CefString& request_url,
                          CefRefPtr<CefSSLInfo> ssl_info, CefRefPtr<CefRequestCallback> callback) override;
  // Takes part only when the command line has the certificate switch; otherwise the framework's
  // own choice applies.
  bool OnSelectClientCertificate(CefRefPtr<CefBrowser> browser, bool is_proxy, const CefString& host, int port,
                                 const X509CertificateList& certificates,
                                 CefRefPtr<CefSelectClientCertificateCallback> callback) override;
  // Tells the router first and then, if the conditions hold, brings the browser back to the start
  // page.
  void OnRenderProcessTerminated(CefRefPtr<CefBrowser> browser, cef_termination_status_t status) override;

 protected:
  // Protected, because the object is meant to end with its last reference. The counting itself is
  // not implemented in this class, so a subclass has to supply it.
  ~ClientHandler() override;

 private:
  // True when off the main thread: `call` then runs there later, with the
  // handler kept alive until it has.
  bool PostedToMainThread(const std::function<void()>& call);

  // Each runs on the main thread, posting itself from elsewhere.
  void NotifyBrowserCreated(CefRefPtr<CefBrowser> browser);
  // Reports are posted one by one from the same thread, so closing is queued ahead of closed.
  void NotifyBrowserClosing(CefRefPtr<CefBrowser> browser);
  void NotifyBrowserClosed(CefRefPtr<CefBrowser> browser);
  void NotifyAddress(const std::string& url);
  void NotifyTitle(const std::string& title);
  void NotifyFullscreen(bool fullscreen);
  void NotifyAutoResize(const CefSize& new_size);
  void NotifyLoadingState(bool is_loading, bool can_go_back, bool can_go_forward);
  void NotifyDraggableRegions(const std::vector<CefDraggableRegion>& regions);
  void NotifyTakeFocus(bool next);

  // Called when the first browser appears, and again if one is created after the router was taken
  // down.
  void CreateRouter();
  // Deletes the query handlers too, so nothing else may keep pointers to them.
  void DestroyRouter();

  // Fixed at construction and passed on to the DevTools window.
  const bool osr_mode_;
  // Where a browser returns to after its renderer has died.
  const std::string start_url_;
  // Read from the command line once, then applied to each new browser.
  bool cursor_change_disabled_ = false;
  // Null whenever no browser is open, which is why each use tests it first.
  CefRefPtr<CefMessageRouterBrowserSide> router_;
  // Set in the constructor and not replaced, so it is used without a test.
  CefRefPtr<CefResourceManager> resource_manager_;
  // Not owned. Read and cleared on the main thread only, so it needs no lock.
  Delegate* delegate_;
  // Changed only in OnAfterCreated and OnBeforeClose, both on the framework's UI thread, so a
  // plain int is enough.
  int browser_count_ = 0;
  // In the order they are offered queries.
  std::vector<CefMessageRouterBrowserSide::Handler*> query_handlers_;
};

}  // namespace client
