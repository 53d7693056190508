#include "platform/framework/engine/browser_impl.h"

#include <webkit2/webkit2.h>

#include <cmath>
#include <mutex>

#include "include/base/cef_logging.h"
#include "include/cef_stream.h"
#include "include/wrapper/cef_closure_task.h"
#include "platform/framework/engine/child_descriptors.h"
#include "platform/framework/engine/dialog_callback.h"
#include "platform/framework/engine/engine_error.h"
#include "platform/framework/engine/load_result.h"
#include "platform/framework/engine/loopback_proxy.h"
#include "platform/framework/engine/pdf_writer.h"
#include "platform/framework/engine/pending_loads.h"
#include "platform/framework/engine/request_context_impl.h"
#include "platform/framework/engine/ssl_info_impl.h"
#include "platform/framework/engine/view_hooks.h"
#include "platform/framework/engine/web_view_signals.h"
#include "platform/framework/ipc/protocol.h"
#include "platform/framework/ipc/user_message.h"
#include "platform/framework/ipc/value_serialization.h"
#include "platform/framework/src/framework_state.h"
#include "platform/text/url.h"

namespace cef_engine {
namespace {

// The size of a web view that no view of the desktop holds.
constexpr int kDefaultWidth = 800;
constexpr int kDefaultHeight = 600;
// Each zoom level is this much larger than the one below it.
constexpr double kZoomStep = 1.2;

std::mutex g_registry_mutex;
// The framework holds each browser from its creation until it closes.
std::map<int, CefRefPtr<BrowserImpl>> g_browsers;

// The extension of `context` that a chrome-extension:// URL names, or null.
CefRefPtr<CefExtension> ExtensionOf(CefRefPtr<CefRequestContext> context, const std::string& url) {
  const std::optional<platform::url::Url> parsed = platform::url::Parse(url);
  auto* impl = dynamic_cast<RequestContextImpl*>(context.get());
  if (!impl || !parsed || parsed->scheme != "chrome-extension")
    return nullptr;
  return impl->FindExtension(parsed->host);
}

bool Enabled(cef_state_t state, bool by_default) { return state == STATE_DEFAULT ? by_default : state == STATE_ENABLED; }

WebKitSettings* NewSettings(const CefBrowserSettings& browser_settings, const CefSettings& framework_settings) {
  WebKitSettings* settings = webkit_settings_new();
  // The framework lets a page's window.open reach the client's
  // OnBeforePopup, which decides.
  webkit_settings_set_javascript_can_open_windows_automatically(settings, TRUE);
  // Every document gets a script context of its own, and going back builds
  // the page anew, as the framework's clients expect.
  webkit_settings_set_enable_page_cache(settings, FALSE);
  webkit_settings_set_enable_javascript(settings, Enabled(browser_settings.javascript, true));
  webkit_settings_set_javascript_can_access_clipboard(settings,
                                                      Enabled(browser_settings.javascript_access_clipboard, false));
  webkit_settings_set_enable_html5_local_storage(settings, Enabled(browser_settings.local_storage, true));
  if (!browser_settings.default_encoding.empty())
    webkit_settings_set_default_charset(settings, browser_settings.default_encoding.ToString().c_str());
  if (!framework_settings.user_agent.empty()) {
    webkit_settings_set_user_agent(settings, framework_settings.user_agent.ToString().c_str());
  } else if (!framework_settings.product_version.empty()) {
    const std::string agent =
        std::string(webkit_settings_get_user_agent(settings)) + " " + framework_settings.product_version.ToString();
    webkit_settings_set_user_agent(settings, agent.c_str());
  }
  return settings;
}

void SetBackground(WebKitWebView* web_view, cef_color_t color) {
  if (!color)
    return;
  const GdkRGBA rgba = {CefColorGetR(color) / 255.0, CefColorGetG(color) / 255.0, CefColorGetB(color) / 255.0,
                        CefColorGetA(color) / 255.0};
  webkit_web_view_set_background_color(web_view, &rgba);
}

CefSettings FrameworkSettings() {
  cef_internal::FrameworkState& state = cef_internal::State();
  std::lock_guard<std::mutex> lock(state.mutex);
  return state.settings;
}

cef_errorcode_t NetworkErrorOf(const GError* error) {
  if (error->domain == WEBKIT_NETWORK_ERROR) {
    switch (error->code) {
      case WEBKIT_NETWORK_ERROR_CANCELLED:
        return ERR_ABORTED;
      case WEBKIT_NETWORK_ERROR_FILE_DOES_NOT_EXIST:
        return ERR_FILE_NOT_FOUND;
      case WEBKIT_NETWORK_ERROR_UNKNOWN_PROTOCOL:
        return ERR_UNKNOWN_URL_SCHEME;
      default:
        return ERR_FAILED;
    }
  }
  if (error->domain == WEBKIT_POLICY_ERROR) {
    switch (error->code) {
      case WEBKIT_POLICY_ERROR_CANNOT_SHOW_URI:
        return ERR_UNKNOWN_URL_SCHEME;
      case WEBKIT_POLICY_ERROR_CANNOT_USE_RESTRICTED_PORT:
        return ERR_UNSAFE_PORT;
      default:
        // The navigation was stopped: by the client, or to become a download.
        return ERR_ABORTED;
    }
  }
  if (error->domain == G_RESOLVER_ERROR)
    return ERR_NAME_NOT_RESOLVED;
  if (error->domain == G_IO_ERROR) {
    switch (error->code) {
      case G_IO_ERROR_CANCELLED:
        return ERR_ABORTED;
      case G_IO_ERROR_NOT_FOUND:
        return ERR_FILE_NOT_FOUND;
      case G_IO_ERROR_PERMISSION_DENIED:
        return ERR_ACCESS_DENIED;
      case G_IO_ERROR_CONNECTION_REFUSED:
        return ERR_CONNECTION_REFUSED;
      case G_IO_ERROR_TIMED_OUT:
        return ERR_TIMED_OUT;
      case G_IO_ERROR_HOST_UNREACHABLE:
      case G_IO_ERROR_NETWORK_UNREACHABLE:
        return ERR_ADDRESS_UNREACHABLE;
      case G_IO_ERROR_CONNECTION_CLOSED:
        return ERR_CONNECTION_CLOSED;
      default:
        return ERR_FAILED;
    }
  }
  return ERR_FAILED;
}

cef_errorcode_t CertificateErrorOf(unsigned errors) {
  if (errors & G_TLS_CERTIFICATE_REVOKED)
    return ERR_CERT_REVOKED;
  if (errors & (G_TLS_CERTIFICATE_EXPIRED | G_TLS_CERTIFICATE_NOT_ACTIVATED))
    return ERR_CERT_DATE_INVALID;
  if (errors & G_TLS_CERTIFICATE_BAD_IDENTITY)
    return ERR_CERT_COMMON_NAME_INVALID;
  if (errors & G_TLS_CERTIFICATE_UNKNOWN_CA)
    return ERR_CERT_AUTHORITY_INVALID;
  return ERR_CERT_INVALID;
}

// Until the road that lets a client accept a bad certificate is built, a
// certificate error always ends the load; the client's answer changes
// nothing.
class CertificateErrorCallback : public CefRequestCallback {
 public:
  void Continue(bool) override {}
  void Cancel() override {}

  IMPLEMENT_REFCOUNTING(CertificateErrorCallback);
};

cef_jsdialog_type_t DialogTypeOf(WebKitScriptDialogType type) {
  switch (type) {
    case WEBKIT_SCRIPT_DIALOG_CONFIRM:
      return JSDIALOGTYPE_CONFIRM;
    case WEBKIT_SCRIPT_DIALOG_PROMPT:
      return JSDIALOGTYPE_PROMPT;
    default:
      return JSDIALOGTYPE_ALERT;
  }
}

CefRefPtr<CefRequest> RequestOf(WebKitURIRequest* uri_request, cef_resource_type_t type) {
  CefRequest::HeaderMap headers;
  if (SoupMessageHeaders* own = webkit_uri_request_get_http_headers(uri_request)) {
    SoupMessageHeadersIter iterator;
    const char* name;
    const char* value;
    soup_message_headers_iter_init(&iterator, own);
    while (soup_message_headers_iter_next(&iterator, &name, &value))
      headers.emplace(name, value);
  }
  const char* method = webkit_uri_request_get_http_method(uri_request);
  CefRefPtr<CefRequest> request = CefRequest::Create();
  request->Set(webkit_uri_request_get_uri(uri_request), method ? method : "GET", nullptr, headers);
  request->SetResourceType(type);
  return request;
}

constexpr double kPointsPerMicrometre = 72.0 / 25400.0;

PdfLayout LayoutFor(const CefPdfPrintSettings& settings, const std::string& title) {
  PdfLayout layout;
  if (settings.page_width > 0 && settings.page_height > 0) {
    layout.page_width = settings.page_width * kPointsPerMicrometre;
    layout.page_height = settings.page_height * kPointsPerMicrometre;
  }
  if (settings.landscape)
    std::swap(layout.page_width, layout.page_height);
  layout.header_footer = settings.header_footer_enabled != 0;
  layout.title = settings.header_footer_title.empty() ? title : settings.header_footer_title.ToString();
  layout.url = settings.header_footer_url.ToString();
  return layout;
}

// FILE thread.
bool WritePdf(const std::string& path, const std::string& pdf) {
  CefRefPtr<CefStreamWriter> writer = CefStreamWriter::CreateForFile(path);
  return writer && writer->Write(pdf.data(), 1, pdf.size()) == pdf.size() && writer->Flush() == 0;
}

FileDialogRequest::Kind DialogKind(FileDialogMode mode) {
  using Kind = FileDialogRequest::Kind;
  switch (mode & FILE_DIALOG_TYPE_MASK) {
    case FILE_DIALOG_OPEN_MULTIPLE:
      return Kind::kOpenMultiple;
    case FILE_DIALOG_OPEN_FOLDER:
      return Kind::kOpenFolder;
    case FILE_DIALOG_SAVE:
      return Kind::kSave;
    default:
      return Kind::kOpen;
  }
}

void PageAnswered(GObject* web_view, GAsyncResult* result, gpointer data) {
  std::unique_ptr<std::function<void(const std::string&)>> reply(
      static_cast<std::function<void(const std::string&)>*>(data));
  WebKitUserMessage* answer =
      webkit_web_view_send_message_to_page_finish(WEBKIT_WEB_VIEW(web_view), result, nullptr);
  GVariant* parameters = answer ? webkit_user_message_get_parameters(answer) : nullptr;
  const bool is_text = parameters && g_variant_is_of_type(parameters, G_VARIANT_TYPE_STRING);
  (*reply)(is_text ? g_variant_get_string(parameters, nullptr) : "");
  if (answer)
    g_object_unref(answer);
}

}  // namespace

BrowserImpl::BrowserImpl(const CefWindowInfo& window_info, CefRefPtr<CefClient> client,
                         const CefBrowserSettings& settings, CefRefPtr<CefRequestContext> request_context,
                         WebKitWebView* opener_view, CefWindowHandle opener)
    : window_info_(window_info),
      client_(client),
      settings_(settings),
      request_context_(request_context ? request_context : CefRequestContext::GetGlobalContext()),
      is_popup_(opener_view != nullptr),
      opener_(opener) {
  if (settings.windowless_frame_rate > 0)
    windowless_frame_rate_ = settings.windowless_frame_rate;
  const CefSettings framework_settings = FrameworkSettings();
  // A new web view may start a web process, and its context the network
  // process.
  KeepDescriptorsFromChildren();
  WebKitSettings* web_settings = NewSettings(settings, framework_settings);
  if (opener_view) {
    // A popup shares its opener's web process, so the page can reach it.
    web_view_ = WEBKIT_WEB_VIEW(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", opener_view, "settings", web_settings, nullptr));
  } else {
    auto* context = static_cast<RequestContextImpl*>(request_context_.get());
    web_view_ = WEBKIT_WEB_VIEW(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context->web_context(), "settings", web_settings, nullptr));
  }
  g_object_unref(web_settings);
  g_object_ref_sink(web_view_);
  SetBackground(web_view_, settings.background_color ? settings.background_color : framework_settings.background_color);
  // The page's identifier, which the renderer sees too.
  identifier_ = static_cast<int>(webkit_web_view_get_page_id(web_view_));
  main_frame_ = new FrameImpl(this, ipc::MainFrameIdentifier(identifier_), 0, std::string());
  frames_[main_frame_->GetIdentifier()] = main_frame_;
}

CefRefPtr<BrowserImpl> BrowserImpl::Create(const CefWindowInfo& window_info, CefRefPtr<CefClient> client,
                                           const std::string& url, const CefBrowserSettings& settings,
                                           CefRefPtr<CefRequestContext> request_context) {
  CefRefPtr<BrowserImpl> browser = new BrowserImpl(window_info, client, settings, request_context, nullptr, nullptr);
  browser->Register();
  browser->Start(url);
  return browser;
}

void BrowserImpl::Register() {
  std::lock_guard<std::mutex> lock(g_registry_mutex);
  g_browsers[identifier_] = this;
}

CefRefPtr<BrowserImpl> BrowserImpl::FromIdentifier(int identifier) {
  std::lock_guard<std::mutex> lock(g_registry_mutex);
  auto it = g_browsers.find(identifier);
  return it == g_browsers.end() ? nullptr : it->second;
}

CefRefPtr<BrowserImpl> BrowserImpl::FromWebView(WebKitWebView* web_view) {
  std::lock_guard<std::mutex> lock(g_registry_mutex);
  for (const auto& entry : g_browsers) {
    if (entry.second->web_view_ == web_view)
      return entry.second;
  }
  return nullptr;
}

std::vector<CefRefPtr<BrowserImpl>> BrowserImpl::All() {
  std::lock_guard<std::mutex> lock(g_registry_mutex);
  std::vector<CefRefPtr<BrowserImpl>> browsers;
  for (const auto& entry : g_browsers)
    browsers.push_back(entry.second);
  return browsers;
}

CefRefPtr<CefClient> BrowserImpl::Client() const {
  std::lock_guard<std::mutex> lock(client_mutex_);
  return client_;
}

void BrowserImpl::OnUiThread(std::function<void(BrowserImpl*)> task) {
  if (CefCurrentlyOn(TID_UI)) {
    task(this);
    return;
  }
  CefRefPtr<BrowserImpl> self(this);
  CefPostTask(TID_UI, base::Closure([self, task] { task(self.get()); }));
}

void BrowserImpl::Start(const std::string& url) {
  extension_ = ExtensionOf(request_context_, url);
  ConnectWebViewSignals(web_view_, this);
  ShowView();
  if (CefRefPtr<CefClient> client = Client()) {
    if (CefRefPtr<CefLifeSpanHandler> life_span = client->GetLifeSpanHandler())
      life_span->OnAfterCreated(this);
  }
  if (!url.empty() && !closed_) {
    CefRefPtr<CefRequest> request = CefRequest::Create();
    request->SetURL(url);
    LoadMainFrame(request);
  }
}

void BrowserImpl::ShowView() {
  GtkWidget* widget = GTK_WIDGET(web_view_);
  const ViewHooks& hooks = GetViewHooks();
  if (window_info_.windowless_rendering_enabled) {
    offscreen_ = new OffscreenView(this, widget, windowless_frame_rate_);
  } else if (window_info_.parent_view && hooks.create_view) {
    view_ = hooks.create_view(window_info_.parent_view,
                              CefRect(window_info_.x, window_info_.y, window_info_.width, window_info_.height),
                              window_info_.hidden != 0, widget);
  }
  // Without a desktop view to show it in, the engine hosts the web view in a
  // window of its own off the screen, so pages still load, run and paint.
  if (!gtk_widget_get_parent(widget)) {
    host_window_ = gtk_offscreen_window_new();
    gtk_window_set_default_size(GTK_WINDOW(host_window_), window_info_.width > 0 ? window_info_.width : kDefaultWidth,
                                window_info_.height > 0 ? window_info_.height : kDefaultHeight);
    gtk_container_add(GTK_CONTAINER(host_window_), widget);
    gtk_widget_show(host_window_);
  }
  // A popup waits for WebKit's word that it is ready to be seen.
  if (!is_popup_)
    gtk_widget_show(widget);
}

// Navigation ---------------------------------------------------------------

void BrowserImpl::LoadMainFrame(CefRefPtr<CefRequest> request) {
  if (closed_)
    return;
  WebKitURIRequest* uri_request = webkit_uri_request_new(request->GetURL().ToString().c_str());
  if (SoupMessageHeaders* headers = webkit_uri_request_get_http_headers(uri_request)) {
    CefRequest::HeaderMap header_map;
    request->GetHeaderMap(header_map);
    for (const auto& [name, value] : header_map)
      soup_message_headers_append(headers, name.ToString().c_str(), value.ToString().c_str());
    if (request->GetMethod() != "GET" || request->GetPostData())
      soup_message_headers_replace(headers, kPendingLoadHeader, AddPendingLoad(request).c_str());
  }
  webkit_web_view_load_request(web_view_, uri_request);
  g_object_unref(uri_request);
}

void BrowserImpl::LoadMainFrameString(const std::string& html, const std::string& url) {
  if (closed_)
    return;
  if (url.empty())
    webkit_web_view_load_html(web_view_, html.c_str(), nullptr);
  else
    webkit_web_view_load_alternate_html(web_view_, html.c_str(), url.c_str(), url.c_str());
}

void BrowserImpl::ExecuteEditingCommand(const char* command) {
  if (!closed_)
    webkit_web_view_execute_editing_command(web_view_, command);
}

bool BrowserImpl::CanGoBack() { return CefCurrentlyOn(TID_UI) && !closed_ && webkit_web_view_can_go_back(web_view_); }

void BrowserImpl::GoBack() {
  OnUiThread([](BrowserImpl* self) {
    if (!self->closed_)
      webkit_web_view_go_back(self->web_view_);
  });
}

bool BrowserImpl::CanGoForward() {
  return CefCurrentlyOn(TID_UI) && !closed_ && webkit_web_view_can_go_forward(web_view_);
}

void BrowserImpl::GoForward() {
  OnUiThread([](BrowserImpl* self) {
    if (!self->closed_)
      webkit_web_view_go_forward(self->web_view_);
  });
}

void BrowserImpl::Reload() {
  OnUiThread([](BrowserImpl* self) {
    if (!self->closed_)
      webkit_web_view_reload(self->web_view_);
  });
}

void BrowserImpl::ReloadIgnoreCache() {
  OnUiThread([](BrowserImpl* self) {
    if (!self->closed_)
      webkit_web_view_reload_bypass_cache(self->web_view_);
  });
}

void BrowserImpl::StopLoad() {
  OnUiThread([](BrowserImpl* self) {
    if (!self->closed_)
      webkit_web_view_stop_loading(self->web_view_);
  });
}

void BrowserImpl::UpdateLoadingState(bool loading) {
  if (loading == is_loading_ || closed_)
    return;
  is_loading_ = loading;
  if (CefRefPtr<CefClient> client = Client()) {
    if (CefRefPtr<CefLoadHandler> load = client->GetLoadHandler())
      load->OnLoadingStateChange(this, loading, CanGoBack(), CanGoForward());
  }
}

void BrowserImpl::OnLoadStarted() {
  provisional_ = true;
  load_failed_ = false;
  last_tls_error_ = 0;
  UpdateLoadingState(true);
}

void BrowserImpl::OnLoadCommitted() {
  provisional_ = false;
  const char* uri = webkit_web_view_get_uri(web_view_);
  main_frame_->SetDocument(uri ? uri : "", std::string());
  // The frames of the document before have gone with it.
  DropSubFrames();
  if (CefRefPtr<CefClient> client = Client()) {
    if (CefRefPtr<CefLoadHandler> load = client->GetLoadHandler())
      load->OnLoadStart(this, main_frame_, TT_EXPLICIT);
  }
}

void BrowserImpl::OnLoadFinished() {
  provisional_ = false;
  if (!load_failed_) {
    WebKitWebResource* resource = webkit_web_view_get_main_resource(web_view_);
    WebKitURIResponse* response = resource ? webkit_web_resource_get_response(resource) : nullptr;
    const int status = response ? static_cast<int>(webkit_uri_response_get_status_code(response)) : 0;
    if (CefRefPtr<CefClient> client = Client()) {
      if (CefRefPtr<CefLoadHandler> load = client->GetLoadHandler())
        load->OnLoadEnd(this, main_frame_, status ? status : 200);
    }
  }
  if (!closed_)
    UpdateLoadingState(webkit_web_view_is_loading(web_view_));
}

void BrowserImpl::OnLoadFailed(const std::string& failing_uri, const GError* error) {
  load_failed_ = true;
  cef_errorcode_t code = LoopbackProxy::TakeFailure(identifier_, failing_uri);
  if (code == ERR_NONE && error->domain == EngineErrorQuark())
    code = static_cast<cef_errorcode_t>(error->code);
  if (code == ERR_NONE && error->domain == G_TLS_ERROR && last_tls_error_)
    code = static_cast<cef_errorcode_t>(last_tls_error_);
  if (code == ERR_NONE)
    code = NetworkErrorOf(error);
  CefRefPtr<CefClient> client = Client();
  if (!client)
    return;
  if (code == ERR_UNKNOWN_URL_SCHEME) {
    if (CefRefPtr<CefRequestHandler> handler = client->GetRequestHandler()) {
      bool allow_os_execution = false;
      handler->OnProtocolExecution(this, failing_uri, allow_os_execution);
    }
  }
  if (CefRefPtr<CefLoadHandler> load = client->GetLoadHandler())
    load->OnLoadError(this, main_frame_, code, ErrorText(code), failing_uri);
}

void BrowserImpl::OnCertificateError(const std::string& failing_uri, GTlsCertificate* certificate, unsigned errors) {
  last_tls_error_ = CertificateErrorOf(errors);
  CefRefPtr<CefClient> client = Client();
  CefRefPtr<CefRequestHandler> handler = client ? client->GetRequestHandler() : nullptr;
  if (handler) {
    handler->OnCertificateError(this, static_cast<cef_errorcode_t>(last_tls_error_), failing_uri,
                                MakeSSLInfo(certificate, last_tls_error_), new CertificateErrorCallback());
  }
}

bool BrowserImpl::OnMainOrSubFrameResponse(WebKitResponsePolicyDecision* decision) {
  CefRefPtr<CefClient> client = Client();
  CefRefPtr<CefRequestHandler> handler = client ? client->GetRequestHandler() : nullptr;
  if (!handler)
    return false;
  const bool main = webkit_response_policy_decision_is_main_frame_main_resource(decision);
  // WebKit does not say which sub-frame navigates; the client gets a frame
  // that stands for it, of the main frame and with no identifier.
  CefRefPtr<FrameImpl> frame = main ? main_frame_ : new FrameImpl(this, 0, main_frame_->GetIdentifier(), "");
  CefRefPtr<CefRequest> request =
      RequestOf(webkit_response_policy_decision_get_request(decision), main ? RT_MAIN_FRAME : RT_SUB_FRAME);
  const bool cancel = handler->OnBeforeBrowse(this, frame, request, false);
  if (!main)
    frame->Detach();
  return cancel;
}

// Popups and closing ----------------------------------------------------------

GtkWidget* BrowserImpl::OnPopup(WebKitNavigationAction* action) {
  CefRefPtr<CefClient> client = Client();
  CefRefPtr<CefLifeSpanHandler> life_span = client ? client->GetLifeSpanHandler() : nullptr;
  const char* target_url = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const char* target_name = webkit_navigation_action_get_frame_name(action);
  const bool link = webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED;
  CefWindowInfo window_info;
  CefBrowserSettings settings = settings_;
  CefPopupFeatures features;
  bool no_javascript_access = false;
  if (life_span &&
      life_span->OnBeforePopup(this, main_frame_, target_url ? target_url : "", target_name ? target_name : "",
                               link ? WOD_NEW_FOREGROUND_TAB : WOD_NEW_POPUP,
                               webkit_navigation_action_is_user_gesture(action), features, window_info, client,
                               settings, &no_javascript_access))
    return nullptr;
  CefRefPtr<BrowserImpl> popup = new BrowserImpl(window_info, client, settings, request_context_, web_view_, view_);
  popup->Register();
  // WebKit loads the popup's page itself.
  popup->Start(std::string());
  return popup->closed_ ? nullptr : GTK_WIDGET(popup->web_view_);
}

void BrowserImpl::OnReadyToShow() { gtk_widget_show(GTK_WIDGET(web_view_)); }

void BrowserImpl::CloseBrowser(bool force_close) {
  OnUiThread([force_close](BrowserImpl* self) {
    if (self->closed_)
      return;
    if (force_close)
      self->OnPageClose();
    else
      // The page's unload handler runs first; WebKit then asks to close.
      webkit_web_view_try_close(self->web_view_);
  });
}

void BrowserImpl::OnPageClose() {
  CefRefPtr<CefClient> client = Client();
  CefRefPtr<CefLifeSpanHandler> life_span = client ? client->GetLifeSpanHandler() : nullptr;
  // A client that answers true closes its window itself; the browser goes
  // with the window's view.
  if (life_span && life_span->DoClose(this))
    return;
  Destroy();
}

void BrowserImpl::OnWidgetDestroyed() { Destroy(); }

void BrowserImpl::Destroy() {
  if (closed_.exchange(true))
    return;
  CefRefPtr<BrowserImpl> self(this);  // The client may drop the last other reference.
  DisconnectWebViewSignals(web_view_, this);
  std::map<int64_t, CefRefPtr<FrameImpl>> frames;
  {
    std::lock_guard<std::mutex> lock(frames_mutex_);
    frames.swap(frames_);
  }
  for (auto& entry : frames)
    entry.second->Detach();
  if (devtools_) {
    devtools_->GetHost()->CloseBrowser(true);
    devtools_ = nullptr;
  }
  if (view_ && GetViewHooks().destroy_view)
    GetViewHooks().destroy_view(view_);
  if (offscreen_)
    offscreen_->Close();
  if (host_window_)
    gtk_widget_destroy(host_window_);
  host_window_ = nullptr;
  gtk_widget_destroy(GTK_WIDGET(web_view_));
  {
    std::lock_guard<std::mutex> lock(g_registry_mutex);
    g_browsers.erase(identifier_);
  }
  CefRefPtr<CefClient> client;
  {
    std::lock_guard<std::mutex> lock(client_mutex_);
    client.swap(client_);
  }
  if (client) {
    if (CefRefPtr<CefLifeSpanHandler> life_span = client->GetLifeSpanHandler())
      life_span->OnBeforeClose(this);
  }
}

BrowserImpl::~BrowserImpl() {
  // The last reference may go on any thread (a load's, a client's); WebKit's
  // objects are let go on the UI thread only, and after the framework has
  // gone down, not at all.
  WebKitWebView* web_view = web_view_;
  if (CefCurrentlyOn(TID_UI))
    g_object_unref(web_view);
  else
    CefPostTask(TID_UI, base::Closure([web_view] { g_object_unref(web_view); }));
}

// Page events ------------------------------------------------------------------

void BrowserImpl::OnScriptDialog(WebKitScriptDialog* dialog) {
  CefRefPtr<CefJSDialogCallback> callback = new DialogCallback(dialog);
  CefRefPtr<CefClient> client = Client();
  CefRefPtr<CefJSDialogHandler> handler = client ? client->GetJSDialogHandler() : nullptr;
  const WebKitScriptDialogType type = webkit_script_dialog_get_dialog_type(dialog);
  const char* message = webkit_script_dialog_get_message(dialog);
  if (type == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM) {
    // Unasked, the page is left: the engine has no dialogs of its own.
    if (!handler || !handler->OnBeforeUnloadDialog(this, message ? message : "", false, callback))
      callback->Continue(true, CefString());
    return;
  }
  const char* default_text =
      type == WEBKIT_SCRIPT_DIALOG_PROMPT ? webkit_script_dialog_prompt_get_default_text(dialog) : nullptr;
  const char* uri = webkit_web_view_get_uri(web_view_);
  bool suppress = false;
  const bool handled =
      handler && handler->OnJSDialog(this, platform::url::Origin(uri ? uri : ""), DialogTypeOf(type),
                                     message ? message : "", default_text ? default_text : "", callback, suppress);
  // Unasked, the dialog ends as cancelled: the engine has no dialogs of its
  // own, and WebKit's would stop a page nobody watches.
  if (!handled)
    callback->Continue(false, CefString());
}

void BrowserImpl::OnWebProcessTerminated(cef_termination_status_t status) {
  DropSubFrames();
  UpdateLoadingState(false);
  if (CefRefPtr<CefClient> client = Client()) {
    if (CefRefPtr<CefRequestHandler> handler = client->GetRequestHandler())
      handler->OnRenderProcessTerminated(this, status);
  }
}

void BrowserImpl::OnTitleChanged(const std::string& title) {
  if (CefRefPtr<CefClient> client = Client()) {
    if (CefRefPtr<CefDisplayHandler> display = client->GetDisplayHandler())
      display->OnTitleChange(this, title);
  }
}

void BrowserImpl::OnUriChanged(const std::string& uri) {
  // The address shown; the main frame keeps the address WebKit committed,
  // which the router trusts for the document's origin.
  if (CefRefPtr<CefClient> client = Client()) {
    if (CefRefPtr<CefDisplayHandler> display = client->GetDisplayHandler())
      display->OnAddressChange(this, main_frame_, uri);
  }
}

void BrowserImpl::OnPageMessage(const ipc::Message& message) {
  ipc::MessageReader reader(message);
  switch (message.kind) {
    case ipc::kFrameDocument:
      OnFrameDocument(reader);
      break;
    case ipc::kFrameGone:
      OnFrameGone(reader);
      break;
    case ipc::kProcessMessageToBrowser:
      OnProcessMessage(reader);
      break;
    case ipc::kConsoleMessage:
      OnConsoleMessage(reader);
      break;
    default:
      break;
  }
}

void BrowserImpl::OnFrameDocument(ipc::MessageReader& reader) {
  int64_t frame_id, parent_id;
  std::string name, url;
  if (!reader.Int64(frame_id) || !reader.Int64(parent_id) || !reader.String(name) || !reader.String(url) ||
      frame_id == main_frame_->GetIdentifier() || frame_id == 0)
    return;
  std::lock_guard<std::mutex> lock(frames_mutex_);
  CefRefPtr<FrameImpl>& frame = frames_[frame_id];
  if (!frame) {
    if (!frames_.count(parent_id))
      parent_id = main_frame_->GetIdentifier();
    frame = new FrameImpl(this, frame_id, parent_id, name);
  }
  frame->SetDocument(url, name);
}

void BrowserImpl::OnFrameGone(ipc::MessageReader& reader) {
  int64_t frame_id;
  if (!reader.Int64(frame_id) || frame_id == main_frame_->GetIdentifier())
    return;
  CefRefPtr<FrameImpl> frame;
  {
    std::lock_guard<std::mutex> lock(frames_mutex_);
    const auto it = frames_.find(frame_id);
    if (it == frames_.end())
      return;
    frame = it->second;
    frames_.erase(it);
  }
  frame->Detach();
}

void BrowserImpl::DropSubFrames() {
  std::vector<CefRefPtr<FrameImpl>> dropped;
  {
    std::lock_guard<std::mutex> lock(frames_mutex_);
    for (auto it = frames_.begin(); it != frames_.end();) {
      if (it->second != main_frame_) {
        dropped.push_back(it->second);
        it = frames_.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (auto& frame : dropped)
    frame->Detach();
}

void BrowserImpl::OnProcessMessage(ipc::MessageReader& reader) {
  CefRefPtr<CefProcessMessage> message = ipc::ReadProcessMessage(reader);
  CefRefPtr<CefClient> client = Client();
  if (message && client)
    client->OnProcessMessageReceived(this, PID_RENDERER, message);
}

void BrowserImpl::OnConsoleMessage(ipc::MessageReader& reader) {
  int32_t level, line;
  std::string text, source;
  if (!reader.Int32(level) || !reader.String(text) || !reader.String(source) || !reader.Int32(line))
    return;
  CefRefPtr<CefClient> client = Client();
  CefRefPtr<CefDisplayHandler> display = client ? client->GetDisplayHandler() : nullptr;
  if (!display || !display->OnConsoleMessage(this, text, source, line))
    LOG(INFO) << "CONSOLE: " << text << " (" << source << ":" << line << ")";
}

// Frames and messages -------------------------------------------------------

bool BrowserImpl::IsSame(CefRefPtr<CefBrowser> that) { return that && that->GetIdentifier() == identifier_; }

bool BrowserImpl::HasDocument() { return main_frame_ && !main_frame_->GetURL().empty(); }

CefRefPtr<CefFrame> BrowserImpl::GetMainFrame() { return closed_ ? nullptr : main_frame_; }

CefRefPtr<CefFrame> BrowserImpl::GetFocusedFrame() { return GetMainFrame(); }

CefRefPtr<CefFrame> BrowserImpl::GetFrame(int64_t identifier) { return FindFrame(identifier); }

CefRefPtr<FrameImpl> BrowserImpl::FindFrame(int64_t identifier) {
  std::lock_guard<std::mutex> lock(frames_mutex_);
  auto it = frames_.find(identifier);
  return it == frames_.end() ? nullptr : it->second;
}

size_t BrowserImpl::GetFrameCount() {
  std::lock_guard<std::mutex> lock(frames_mutex_);
  return frames_.size();
}

void BrowserImpl::GetFrameIdentifiers(std::vector<int64_t>& identifiers) {
  std::lock_guard<std::mutex> lock(frames_mutex_);
  identifiers.clear();
  for (const auto& entry : frames_)
    identifiers.push_back(entry.first);
}

bool BrowserImpl::SendProcessMessage(CefProcessId target_process, CefRefPtr<CefProcessMessage> message) {
  if (target_process != PID_RENDERER || !message || closed_)
    return false;
  ipc::MessageWriter writer(ipc::kProcessMessageToRenderer);
  ipc::WriteProcessMessage(writer, message);
  SendToPage(writer.Take());
  return true;
}

void BrowserImpl::SendToPage(const ipc::Message& message) {
  // Always through the UI thread's queue, even from the UI thread itself, so
  // messages keep the order they were sent in, whichever thread sent them.
  CefRefPtr<BrowserImpl> self(this);
  CefPostTask(TID_UI, base::Closure([self, message] {
    WebKitUserMessage* user_message = self->closed_ ? nullptr : ipc::ToUserMessage(message);
    if (user_message)
      webkit_web_view_send_message_to_page(self->web_view_, user_message, nullptr, nullptr, nullptr);
  }));
}

void BrowserImpl::AskPage(const ipc::Message& message, std::function<void(const std::string&)> reply) {
  WebKitUserMessage* user_message = closed_ ? nullptr : ipc::ToUserMessage(message);
  if (!user_message) {
    reply(std::string());
    return;
  }
  webkit_web_view_send_message_to_page(web_view_, user_message, nullptr, PageAnswered,
                                       new std::function<void(const std::string&)>(std::move(reply)));
}

// Host ------------------------------------------------------------------------

void BrowserImpl::SetFocus(bool focus) {
  OnUiThread([focus](BrowserImpl* self) {
    if (focus && !self->closed_)
      gtk_widget_grab_focus(GTK_WIDGET(self->web_view_));
  });
}

double BrowserImpl::GetZoomLevel() {
  if (!CefCurrentlyOn(TID_UI) || closed_)
    return 0;
  return std::log(webkit_web_view_get_zoom_level(web_view_)) / std::log(kZoomStep);
}

void BrowserImpl::SetZoomLevel(double zoom_level) {
  OnUiThread([zoom_level](BrowserImpl* self) {
    if (!self->closed_)
      webkit_web_view_set_zoom_level(self->web_view_, std::pow(kZoomStep, zoom_level));
  });
}

void BrowserImpl::Print() {
  cef_internal::FrameworkState& state = cef_internal::State();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.print_requests.push_back(identifier_);
}

void BrowserImpl::PrintToPDF(const CefString& path, const CefPdfPrintSettings& settings,
                             CefRefPtr<CefPdfPrintCallback> callback) {
  const std::string file = path.ToString();
  OnUiThread([file, settings, callback](BrowserImpl* self) {
    CefRefPtr<BrowserImpl> browser(self);
    const ipc::Message question = ipc::MessageWriter(ipc::kGetText).Int64(self->main_frame_->GetIdentifier()).Take();
    self->AskPage(question, [browser, file, settings, callback](const std::string& text) {
      // The page told the title before it answered, so WebKit knows it now.
      const char* title = browser->closed_ ? nullptr : webkit_web_view_get_title(browser->web_view_);
      const PdfLayout layout = LayoutFor(settings, title ? title : "");
      CefPostTask(TID_FILE, base::Closure([file, layout, callback, text] {
        const bool ok = WritePdf(file, MakeTextPdf(text, layout));
        if (callback)
          CefPostTask(TID_UI, base::Closure([callback, file, ok] { callback->OnPdfPrintFinished(file, ok); }));
      }));
    });
  });
}

void BrowserImpl::RunFileDialog(FileDialogMode mode, const CefString& title, const CefString& default_file_path,
                                const std::vector<CefString>& accept_filters, int selected_accept_filter,
                                CefRefPtr<CefRunFileDialogCallback> callback) {
  FileDialogRequest request;
  request.kind = DialogKind(mode);
  request.overwrite_prompt = (mode & FILE_DIALOG_OVERWRITEPROMPT_FLAG) != 0;
  request.title = title.ToString();
  request.default_path = default_file_path.ToString();
  for (const CefString& filter : accept_filters)
    request.accept_filters.push_back(filter.ToString());
  request.selected_accept_filter = selected_accept_filter;
  auto done = [callback](const FileDialogAnswer& answer) {
    if (!callback)
      return;
    std::vector<CefString> paths(answer.paths.begin(), answer.paths.end());
    callback->OnFileDialogDismissed(answer.selected_accept_filter, paths);
  };
  // The call returns before the callback runs, as with a panel shown as a
  // sheet.
  CefPostTask(TID_UI, base::Closure([request, done] {
    if (const auto& run = GetViewHooks().run_file_dialog) {
      run(request, done);
      return;
    }
    FileDialogAnswer dismissed;
    dismissed.selected_accept_filter = request.selected_accept_filter;
    done(dismissed);
  }));
}

void BrowserImpl::ShowDevTools(const CefWindowInfo& window_info, CefRefPtr<CefClient> client,
                               const CefBrowserSettings& settings, const CefPoint&) {
  if (HasDevTools())
    return;
  devtools_ = Create(window_info, client, "about:blank", settings, request_context_);
}

void BrowserImpl::CloseDevTools() {
  if (!devtools_)
    return;
  devtools_->GetHost()->CloseBrowser(true);
  devtools_ = nullptr;
}

bool BrowserImpl::HasDevTools() {
  auto* devtools = static_cast<BrowserImpl*>(devtools_.get());
  return devtools && !devtools->IsClosed();
}

void BrowserImpl::SetWindowlessFrameRate(int frame_rate) {
  windowless_frame_rate_ = std::clamp(frame_rate, 1, 60);
  OnUiThread([](BrowserImpl* self) {
    if (self->offscreen_)
      self->offscreen_->SetFrameRate(self->windowless_frame_rate_);
  });
}

void BrowserImpl::SendKeyEvent(const CefKeyEvent& event) {
  CefRefPtr<CefClient> client = Client();
  CefRefPtr<CefKeyboardHandler> keyboard = client ? client->GetKeyboardHandler() : nullptr;
  if (!keyboard)
    return;
  bool is_keyboard_shortcut = false;
  if (!keyboard->OnPreKeyEvent(this, event, nullptr, &is_keyboard_shortcut))
    keyboard->OnKeyEvent(this, event, nullptr);
}

}  // namespace cef_engine
