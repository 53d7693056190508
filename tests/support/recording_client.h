// A client that records every callback the framework makes of it, in
// order, as short texts ("loading", "main end 200", "title Till"...), for
// tests that drive real browsers. UI thread unless said otherwise.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "include/cef_client.h"
#include "include/cef_request_context.h"
#include "include/wrapper/cef_message_router.h"

namespace test_support {

class RecordingClient : public CefClient,
                        public CefLifeSpanHandler,
                        public CefLoadHandler,
                        public CefDisplayHandler,
                        public CefRequestHandler,
                        public CefJSDialogHandler {
 public:
  using ResourceFunction = std::function<CefRefPtr<CefResourceHandler>(CefRefPtr<CefRequest> request)>;
  // True when it answers the certificate error through `callback`.
  using CertificateFunction = std::function<bool(CefRefPtr<CefRequestCallback> callback)>;
  using DialogFunction = std::function<bool(cef_jsdialog_type_t type, const std::string& text,
                                            CefRefPtr<CefJSDialogCallback> callback)>;

  // Creates a browser and waits until the framework reports it.
  CefRefPtr<CefBrowser> Open(const std::string& url, CefRefPtr<CefRequestContext> context = nullptr);
  // The same in the view `window_info` names.
  CefRefPtr<CefBrowser> OpenIn(const CefWindowInfo& window_info, const std::string& url);
  // Runs the main loop until `event` has been recorded; false after a while,
  // with the events seen written to standard error.
  bool WaitFor(const std::string& event);
  bool Saw(const std::string& event) const;
  // The value of `expression` in the main frame, as the page's
  // String(value) gives it, through the page's title.
  std::string Evaluate(const std::string& expression);
  // Forgets the events so far.
  void Clear() { events.clear(); }

  std::vector<std::string> events;
  // Every browser the client was told of, the first one first.
  std::vector<CefRefPtr<CefBrowser>> browsers;
  CefRefPtr<CefBrowser> browser() const { return browsers.empty() ? nullptr : browsers.front(); }
  std::vector<CefRefPtr<CefProcessMessage>> messages;

  // What the client answers.
  bool allow_popups = false;
  // Links opened as tabs are cancelled.
  bool cancel_tabs = false;
  // IO thread: a handler in place of the network, or null.
  ResourceFunction resources;
  CefRefPtr<CefResponseFilter> filter;
  DialogFunction dialogs;
  // Without one, certificate errors are declined at once.
  CertificateFunction certificates;
  // Hears the page's queries and the browser's ends, as the shell's client
  // handler makes it.
  CefRefPtr<CefMessageRouterBrowserSide> router;

  // Any thread: the requests OnBeforeResourceLoad saw, in order.
  std::vector<CefRefPtr<CefRequest>> ResourceRequests();

  CefRefPtr<CefLifeSpanHandler> GetLifeSpanHandler() override { return this; }
  CefRefPtr<CefLoadHandler> GetLoadHandler() override { return this; }
  CefRefPtr<CefDisplayHandler> GetDisplayHandler() override { return this; }
  CefRefPtr<CefRequestHandler> GetRequestHandler() override { return this; }
  CefRefPtr<CefJSDialogHandler> GetJSDialogHandler() override { return this; }

  bool OnBeforePopup(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, const CefString& target_url,
                     const CefString& target_frame_name, cef_window_open_disposition_t target_disposition,
                     bool user_gesture, const CefPopupFeatures& popupFeatures, CefWindowInfo& windowInfo,
                     CefRefPtr<CefClient>& client, CefBrowserSettings& settings, bool* no_javascript_access) override;
  void OnAfterCreated(CefRefPtr<CefBrowser> browser) override;
  bool DoClose(CefRefPtr<CefBrowser> browser) override;
  void OnBeforeClose(CefRefPtr<CefBrowser> browser) override;
  void OnLoadingStateChange(CefRefPtr<CefBrowser> browser, bool is_loading, bool can_go_back,
                            bool can_go_forward) override;
  void OnLoadStart(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                   cef_transition_type_t transition_type) override;
  void OnLoadEnd(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, int http_status_code) override;
  void OnLoadError(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, ErrorCode error_code,
                   const CefString& error_text, const CefString& failed_url) override;
  void OnAddressChange(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, const CefString& url) override;
  void OnTitleChange(CefRefPtr<CefBrowser> browser, const CefString& title) override;
  bool OnConsoleMessage(CefRefPtr<CefBrowser> browser, const CefString& message, const CefString& source,
                        int line) override;
  bool OnJSDialog(CefRefPtr<CefBrowser> browser, const CefString& origin_url, cef_jsdialog_type_t dialog_type,
                  const CefString& message_text, const CefString& default_prompt_text,
                  CefRefPtr<CefJSDialogCallback> callback, bool& suppress_message) override;
  bool OnBeforeBrowse(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, CefRefPtr<CefRequest> request,
                      bool is_redirect) override;
  bool OnOpenURLFromTab(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, const CefString& target_url,
                        cef_window_open_disposition_t target_disposition, bool user_gesture) override;
  cef_return_value_t OnBeforeResourceLoad(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                          CefRefPtr<CefRequest> request,
                                          CefRefPtr<CefRequestCallback> callback) override;
  CefRefPtr<CefResourceHandler> GetResourceHandler(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                                   CefRefPtr<CefRequest> request) override;
  CefRefPtr<CefResponseFilter> GetResourceResponseFilter(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                                         CefRefPtr<CefRequest> request,
                                                         CefRefPtr<CefResponse> response) override;
  void OnProtocolExecution(CefRefPtr<CefBrowser> browser, const CefString& url, bool& allow_os_execution) override;
  bool OnCertificateError(CefRefPtr<CefBrowser> browser, cef_errorcode_t cert_error, const CefString& request_url,
                          CefRefPtr<CefSSLInfo> ssl_info, CefRefPtr<CefRequestCallback> callback) override;
  void OnRenderProcessTerminated(CefRefPtr<CefBrowser> browser, cef_termination_status_t status) override;
  bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefProcessId source_process,
                                CefRefPtr<CefProcessMessage> message) override;

 private:
  std::mutex mutex_;
  std::vector<CefRefPtr<CefRequest>> resource_requests_;

  IMPLEMENT_REFCOUNTING(RecordingClient);
};

// The main-frame events of `events`, those of sub-frames and everything but
// loading left out.
std::vector<std::string> MainFrameLoadEvents(const std::vector<std::string>& events);

}  // namespace test_support
