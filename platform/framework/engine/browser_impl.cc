/*
 * Drives one browser on top of a WebKitWebView: the client's calls become WebKit calls, and
 * WebKit's signals and the page's messages become calls on the client's handlers. Create builds
 * the object, enters it in the registry and starts it; Destroy runs once, takes these steps back
 * and ends with OnBeforeClose. WebKit is used on the UI thread, so calls that may come from other
 * threads are posted there and test closed_ when they run. Mutexes guard the registry, the frame
 * map and the client pointer.
 */
#include "platform/framework/engine/browser_impl.h"

#include <webkit2/webkit2.h>

#include <cmath>
#include <mutex>

#include "include/base/cef_logging.h"
#include "include/wrapper/cef_closure_task.h"
#include "platform/framework/engine/child_descriptors.h"
#include "platform/framework/engine/context_menu.h"
#include "platform/framework/engine/devtools_browser.h"
#include "platform/framework/engine/dialog_callback.h"
#include "platform/framework/engine/drag_data.h"
#include "platform/framework/engine/engine_error.h"
#include "platform/framework/engine/engine_switches.h"
#include "platform/framework/engine/key_event.h"
#include "platform/framework/engine/load_result.h"
#include "platform/framework/engine/loopback_proxy.h"
#include "platform/framework/engine/pending_loads.h"
#include "platform/framework/engine/print_operation.h"
#include "platform/framework/engine/permission_callback.h"
#include "platform/framework/engine/request_context_impl.h"
#include "platform/framework/engine/soup_headers.h"
#include "platform/framework/engine/ssl_info_impl.h"
#include "platform/framework/engine/view_hooks.h"
#include "platform/framework/engine/web_view_signals.h"
#include "platform/framework/engine/widget_host.h"
#include "platform/framework/ipc/protocol.h"
#include "platform/framework/ipc/user_message.h"
#include "platform/framework/ipc/value_serialization.h"
#include "platform/framework/src/framework_state.h"
#include "platform/text/url.h"

namespace cef_engine {
namespace {

// Each zoom level is this much larger than the one below it.
constexpr double kZoomStep = 1.2;

// Guards g_browsers. It is not recursive, so no code may call a client or Destroy while holding
// it; the lookups below copy references out and let go.
std::mutex g_registry_mutex;
// The framework holds each browser from its creation until it closes.
std::map<int, CefRefPtr<BrowserImpl>> g_browsers;

// The extension of `context` that a chrome-extension:// URL names, or null.
CefRefPtr<CefExtension> ExtensionOf(CefRefPtr<CefRequestContext> context, const std::string& url) {
  // Parse gives nothing for text that is no URL, an empty one included, and then there is no
  // extension to look for. The extension's id is the host part of the address.
  const std::optional<platform::url::Url> parsed = platform::url::Parse(url);
  auto* impl = dynamic_cast<RequestContextImpl*>(context.get());
  if (!impl || !parsed || parsed->scheme != "chrome-extension")
    return nullptr;
  return impl->FindExtension(parsed->host);
}

// A setting left at its default takes the value the caller names: with STATE_DEFAULT, JavaScript
// comes out on and clipboard access off in NewSettings.
bool Enabled(cef_state_t state, bool by_default) { return state == STATE_DEFAULT ? by_default : state == STATE_ENABLED; }

// Merges the browser's own settings, the framework-wide ones and the engine switches. The caller
// owns the returned object and must release it.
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
  const EngineSwitches switches = ReadEngineSwitches();
  // Either side can turn the check off: the switch for every browser, or this browser's
  // web_security when it is set to disabled. Left at its default, that setting keeps the check on.
  webkit_settings_set_disable_web_security(
      settings, switches.disable_web_security || !Enabled(browser_settings.web_security, true));
  webkit_settings_set_enable_media_stream(settings, switches.enable_media_stream);
  // WebKit's inspector is the framework's developer tools.
  webkit_settings_set_enable_developer_extras(settings, TRUE);
  if (!browser_settings.default_encoding.empty())
    webkit_settings_set_default_charset(settings, browser_settings.default_encoding.ToString().c_str());
  // A user agent given in full replaces WebKit's. Only without one is the product version added,
  // after a space, to the end of WebKit's own text; with neither, WebKit's stays.
  if (!framework_settings.user_agent.empty()) {
    webkit_settings_set_user_agent(settings, framework_settings.user_agent.ToString().c_str());
  } else if (!framework_settings.product_version.empty()) {
    // The current agent is copied into a string before it is set again, since the returned text
    // belongs to the settings object being changed.
    const std::string agent =
        std::string(webkit_settings_get_user_agent(settings)) + " " + framework_settings.product_version.ToString();
    webkit_settings_set_user_agent(settings, agent.c_str());
  }
  return settings;
}

void SetBackground(WebKitWebView* web_view, cef_color_t color) {
  // Zero means no colour was given, so WebKit's own background stays. A fully transparent black is
  // the same value and cannot be asked for here.
  if (!color)
    return;
  // WebKit wants each part from 0 to 1. The colour 0xFF336699 has red 51, green 102 and blue 153,
  // which gives 0.2, 0.4 and 0.6 with an alpha of 1.
  const GdkRGBA rgba = {CefColorGetR(color) / 255.0, CefColorGetG(color) / 255.0, CefColorGetB(color) / 255.0,
                        CefColorGetA(color) / 255.0};
  webkit_web_view_set_background_color(web_view, &rgba);
}

// Returns a copy, so the caller can read the settings after the state's mutex is free again.
CefSettings FrameworkSettings() {
  cef_internal::FrameworkState& state = cef_internal::State();
  std::lock_guard<std::mutex> lock(state.mutex);
  return state.settings;
}

// Codes have a meaning only inside their error domain, so the domain is tested first. Anything
// with no closer match, such as a TLS error, ends as ERR_FAILED; OnLoadFailed looks for better
// sources before it comes here.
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
  // Policy errors come from a decision about a navigation and not from the network.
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

// WebKit gives a set of flags, the client gets one code, so the order of the tests decides. A
// certificate that is both expired and from an unknown authority is reported as
// ERR_CERT_DATE_INVALID, because the date is tested first.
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

// The client's answer to a certificate error of load `serial`; dropped
// unanswered, the load fails.
class CertificateErrorCallback : public CefRequestCallback {
 public:
  CertificateErrorCallback(CefRefPtr<BrowserImpl> browser, uint64_t serial) : browser_(browser), serial_(serial) {}
  // Runs for an answered callback too, where the flag in Answer makes it do nothing.
  ~CertificateErrorCallback() override { Answer(false); }

  void Continue(bool allow) override { Answer(allow); }
  void Cancel() override { Answer(false); }

 private:
  void Answer(bool allow) {
    // The exchange lets just the first answer through, even when two threads answer at once.
    // Continue(true) followed by the last release therefore stays a yes.
    if (answered_.exchange(true))
      return;
    CefRefPtr<BrowserImpl> browser = browser_;
    const uint64_t serial = serial_;
    // Posted even from the UI thread, so the answer is handled after OnCertificateError has
    // returned, also when the client answers inside that call. The serial tells then whether the
    // load is still the same one.
    CefPostTask(TID_UI, base::Closure([browser, serial, allow] { browser->OnCertificateAnswer(serial, allow); }));
  }

  const CefRefPtr<BrowserImpl> browser_;
  const uint64_t serial_;
  std::atomic<bool> answered_{false};

  IMPLEMENT_REFCOUNTING(CertificateErrorCallback);
};

// Alerts and types with no match here become an alert. OnScriptDialog handles the before-unload
// question itself before it gets to this.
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

// Makes the client's view of a WebKit request. The body is passed as null, so the client sees
// address, method and headers but no post data.
CefRefPtr<CefRequest> RequestOf(WebKitURIRequest* uri_request, cef_resource_type_t type) {
  const CefRequest::HeaderMap headers = HeaderMapOf(webkit_uri_request_get_http_headers(uri_request));
  const char* method = webkit_uri_request_get_http_method(uri_request);
  CefRefPtr<CefRequest> request = CefRequest::Create();
  // Without a method from WebKit the request counts as a GET.
  request->Set(webkit_uri_request_get_uri(uri_request), method ? method : "GET", nullptr, headers);
  request->SetResourceType(type);
  return request;
}

FileDialogRequest::Kind DialogKind(FileDialogMode mode) {
  using Kind = FileDialogRequest::Kind;
  // The mode also carries flag bits such as the overwrite prompt, so they are masked off before
  // the kinds are compared.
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

// Ends what AskPage began. The unique_ptr takes over the function allocated there, so it is freed
// once the reply has run.
void PageAnswered(GObject* web_view, GAsyncResult* result, gpointer data) {
  std::unique_ptr<std::function<void(const std::string&)>> reply(
      static_cast<std::function<void(const std::string&)>*>(data));
  WebKitUserMessage* answer =
      webkit_web_view_send_message_to_page_finish(WEBKIT_WEB_VIEW(web_view), result, nullptr);
  GVariant* parameters = answer ? webkit_user_message_get_parameters(answer) : nullptr;
  // A failed send gives no answer, and an answer may carry something other than a string; both
  // reach the reply as empty text.
  const bool is_text = parameters && g_variant_is_of_type(parameters, G_VARIANT_TYPE_STRING);
  (*reply)(is_text ? g_variant_get_string(parameters, nullptr) : "");
  // The text belongs to the answer's parameters, so the answer is released after the reply has
  // been given its copy.
  if (answer)
    g_object_unref(answer);
}

}  // namespace

// Makes the web view and the main frame but connects no signals and calls no client; that is left
// to Start, once the object is in the registry. An opener view makes this a popup.
BrowserImpl::BrowserImpl(const CefWindowInfo& window_info, CefRefPtr<CefClient> client,
                         const CefBrowserSettings& settings, CefRefPtr<CefRequestContext> request_context,
                         WebKitWebView* opener_view, CefWindowHandle opener)
    : window_info_(window_info),
      client_(client),
      settings_(settings),
      request_context_(request_context ? request_context : CefRequestContext::GetGlobalContext()),
      is_popup_(opener_view != nullptr),
      opener_(opener) {
  // Zero or less means no rate was asked for and keeps the member's own starting value.
  if (settings.windowless_frame_rate > 0)
    windowless_frame_rate_ = settings.windowless_frame_rate;
  const CefSettings framework_settings = FrameworkSettings();
  // A new web view may start a web process, and its context the network
  // process.
  KeepDescriptorsFromChildren();
  WebKitSettings* web_settings = NewSettings(settings, framework_settings);
  // The two ways differ in where the context comes from: a related view takes it from its opener,
  // while any other browser names the one of its request context.
  if (opener_view) {
    // A popup shares its opener's web process, so the page can reach it.
    web_view_ = WEBKIT_WEB_VIEW(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", opener_view, "settings", web_settings, nullptr));
  } else {
    auto* context = static_cast<RequestContextImpl*>(request_context_.get());
    web_view_ = WEBKIT_WEB_VIEW(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context->web_context(), "settings", web_settings, nullptr));
  }
  // The view holds its own reference to the settings now, so the one from NewSettings is given
  // back.
  g_object_unref(web_settings);
  // A new GTK widget starts with a floating reference. Sinking it makes this object an owner, so
  // web_view_ stays a valid pointer after the widget is destroyed, until the destructor lets it
  // go.
  g_object_ref_sink(web_view_);
  SetBackground(web_view_, settings.background_color ? settings.background_color : framework_settings.background_color);
  // The page's identifier, which the renderer sees too.
  identifier_ = static_cast<int>(webkit_web_view_get_page_id(web_view_));
  // The main frame's identifier is derived from the page's, so it is known before any document
  // loads. Later documents reuse this same frame through SetDocument.
  main_frame_ = new FrameImpl(this, ipc::MainFrameIdentifier(identifier_), 0, std::string());
  frames_[main_frame_->GetIdentifier()] = main_frame_;
}

// Puts the browser in the registry before starting it, so signals and the client's OnAfterCreated
// can already find it by its identifier or view.
CefRefPtr<BrowserImpl> BrowserImpl::Create(const CefWindowInfo& window_info, CefRefPtr<CefClient> client,
                                           const std::string& url, const CefBrowserSettings& settings,
                                           CefRefPtr<CefRequestContext> request_context) {
  // This reference keeps the browser alive to the return, even if the client closes it during
  // Start and the registry drops its own.
  CefRefPtr<BrowserImpl> browser = new BrowserImpl(window_info, client, settings, request_context, nullptr, nullptr);
  browser->Register();
  browser->Start(url);
  return browser;
}

void BrowserImpl::Register() {
  std::lock_guard<std::mutex> lock(g_registry_mutex);
  // The registry's reference is the one that keeps a running browser alive when nobody else holds
  // it; Destroy takes it out.
  g_browsers[identifier_] = this;
}

// Gives null for an identifier never used and for a browser that has closed.
CefRefPtr<BrowserImpl> BrowserImpl::FromIdentifier(int identifier) {
  std::lock_guard<std::mutex> lock(g_registry_mutex);
  auto it = g_browsers.find(identifier);
  return it == g_browsers.end() ? nullptr : it->second;
}

CefRefPtr<BrowserImpl> BrowserImpl::FromWebView(WebKitWebView* web_view) {
  std::lock_guard<std::mutex> lock(g_registry_mutex);
  // The map is keyed by identifier, so a search by view has to go through the entries.
  for (const auto& entry : g_browsers) {
    if (entry.second->web_view_ == web_view)
      return entry.second;
  }
  return nullptr;
}

// Hands out a copy of the list, so a caller may close browsers while going through it. Destroy
// takes the same mutex and changes the map.
std::vector<CefRefPtr<BrowserImpl>> BrowserImpl::All() {
  std::lock_guard<std::mutex> lock(g_registry_mutex);
  std::vector<CefRefPtr<BrowserImpl>> browsers;
  for (const auto& entry : g_browsers)
    browsers.push_back(entry.second);
  return browsers;
}

// Returns a counted copy that stays usable even if Destroy empties client_ right after. It is null
// once the browser has closed, which is why callers test it each time.
CefRefPtr<CefClient> BrowserImpl::Client() const {
  std::lock_guard<std::mutex> lock(client_mutex_);
  return client_;
}

CefRefPtr<CefKeyboardHandler> BrowserImpl::KeyboardHandler() const {
  CefRefPtr<CefClient> client = Client();
  return client ? client->GetKeyboardHandler() : nullptr;
}

// Runs the task at once on the UI thread and posts it from any other. The browser may close while
// a posted task waits, so tasks that use the view test closed_ themselves.
void BrowserImpl::OnUiThread(std::function<void(BrowserImpl*)> task) {
  if (CefCurrentlyOn(TID_UI)) {
    task(this);
    return;
  }
  // The captured reference keeps the browser alive until the task has run.
  CefRefPtr<BrowserImpl> self(this);
  CefPostTask(TID_UI, base::Closure([self, task] { task(self.get()); }));
}

void BrowserImpl::Start(const std::string& url) {
  extension_ = ExtensionOf(request_context_, url);
  // Connected before the view is shown or the client is told, so nothing that follows from either
  // is missed.
  ConnectWebViewSignals(web_view_, this);
  ShowView();
  // The client hears of the browser once its view exists and before the first load begins, so it
  // can prepare for that load here.
  if (CefRefPtr<CefClient> client = Client()) {
    if (CefRefPtr<CefLifeSpanHandler> life_span = client->GetLifeSpanHandler())
      life_span->OnAfterCreated(this);
  }
  // The client may have closed the browser in OnAfterCreated. The address is empty for a popup,
  // whose page WebKit loads by itself.
  if (!url.empty() && !closed_) {
    CefRefPtr<CefRequest> request = CefRequest::Create();
    request->SetURL(url);
    LoadMainFrame(request);
  }
}

void BrowserImpl::ShowView() {
  if (window_info_.windowless_rendering_enabled) {
    // Without a window of its own, the web view is wrapped in an offscreen view that starts at the
    // rate known so far.
    offscreen_ = new OffscreenView(this, GTK_WIDGET(web_view_), windowless_frame_rate_);
    // The host's view the browser is drawn in stands for the browser's own.
    view_ = window_info_.parent_view;
    // Accessibility may have been switched on before this view existed, so the stored state is
    // passed on here.
    if (accessibility_state_ == STATE_ENABLED)
      offscreen_->SetAccessibilityState(true);
  } else {
    host_ = HostWidget(window_info_, GTK_WIDGET(web_view_));
    view_ = host_.view;
  }
  // A popup waits for WebKit's word that it is ready to be seen.
  if (!is_popup_)
    gtk_widget_show(GTK_WIDGET(web_view_));
}

// Navigation ---------------------------------------------------------------

void BrowserImpl::LoadMainFrame(CefRefPtr<CefRequest> request) {
  if (closed_)
    return;
  WebKitURIRequest* uri_request = webkit_uri_request_new(request->GetURL().ToString().c_str());
  // WebKit has headers only for HTTP requests; for other addresses this is null and the load goes
  // without any.
  if (SoupMessageHeaders* headers = webkit_uri_request_get_http_headers(uri_request)) {
    CefRequest::HeaderMap header_map;
    request->GetHeaderMap(header_map);
    // Appending keeps several values of one name apart, which a header map may hold.
    for (const auto& [name, value] : header_map)
      soup_message_headers_append(headers, name.ToString().c_str(), value.ToString().c_str());
    // WebKit's request cannot be given a method or body here, so such a request is put aside and
    // its key travels in a header. A plain GET skips this. Replacing makes sure that one key is
    // sent, whatever the caller's headers held under that name.
    if (request->GetMethod() != "GET" || request->GetPostData())
      soup_message_headers_replace(headers, kPendingLoadHeader, AddPendingLoad(request).c_str());
  }
  webkit_web_view_load_request(web_view_, uri_request);
  g_object_unref(uri_request);
}

void BrowserImpl::LoadMainFrameString(const std::string& html, const std::string& url) {
  if (closed_)
    return;
  // Without an address the text is loaded with no base, so relative links in it have nothing to
  // resolve against. With one, it serves both as the address shown and as the base.
  if (url.empty())
    webkit_web_view_load_html(web_view_, html.c_str(), nullptr);
  else
    webkit_web_view_load_alternate_html(web_view_, html.c_str(), url.c_str(), url.c_str());
}

void BrowserImpl::ExecuteEditingCommand(const char* command) {
  if (!closed_)
    webkit_web_view_execute_editing_command(web_view_, command);
}

// Off the UI thread the answer is false, which then does not mean that there is no earlier page.
bool BrowserImpl::CanGoBack() { return CefCurrentlyOn(TID_UI) && !closed_ && webkit_web_view_can_go_back(web_view_); }

void BrowserImpl::GoBack() {
  // The test for closed_ stands inside the task, because the browser can close between the call
  // and the run. The calls below follow the same pattern.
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

// Several signals report the same state, so a repeated one is dropped and the client hears changes
// only.
void BrowserImpl::UpdateLoadingState(bool loading) {
  if (loading == is_loading_ || closed_)
    return;
  // Stored before the client is called, so a call from inside the handler compares with the new
  // state.
  is_loading_ = loading;
  if (CefRefPtr<CefClient> client = Client()) {
    if (CefRefPtr<CefLoadHandler> load = client->GetLoadHandler())
      load->OnLoadingStateChange(this, loading, CanGoBack(), CanGoForward());
  }
}

void BrowserImpl::OnLoadStarted() {
  // A new number makes answers to the load before it recognisable as late: an answer made for load
  // 4 is ignored once this is 5.
  ++load_serial_;
  ForgetAwaitedCertificate();
  provisional_ = true;
  load_failed_ = false;
  // Cleared per load, so a TLS failure cannot be reported with the code of an earlier load's
  // certificate.
  last_tls_error_ = 0;
  UpdateLoadingState(true);
}

void BrowserImpl::OnLoadCommitted() {
  provisional_ = false;
  // The view has no address in some cases, and the frame then gets an empty one, which HasDocument
  // reads as no document.
  const char* uri = webkit_web_view_get_uri(web_view_);
  main_frame_->SetDocument(uri ? uri : "", std::string());
  // The frames of the document before have gone with it.
  DropSubFrames();
  // Told after the frame has its new address and the old sub-frames are gone, so the client sees
  // the new document's state.
  if (CefRefPtr<CefClient> client = Client()) {
    if (CefRefPtr<CefLoadHandler> load = client->GetLoadHandler())
      load->OnLoadStart(this, main_frame_, TT_EXPLICIT);
  }
}

void BrowserImpl::OnLoadFinished() {
  provisional_ = false;
  // The load goes on once the client has answered for its certificate.
  if (awaited_certificate_.certificate)
    return;
  // WebKit reports the end of a failed load as well. The client has had OnLoadError for it by then
  // and must not get OnLoadEnd too.
  if (!load_failed_) {
    WebKitWebResource* resource = webkit_web_view_get_main_resource(web_view_);
    WebKitURIResponse* response = resource ? webkit_web_resource_get_response(resource) : nullptr;
    // Content that did not come over HTTP has no status. The zero is turned into 200 for the
    // client below, so it reads as a success.
    const int status = response ? static_cast<int>(webkit_uri_response_get_status_code(response)) : 0;
    if (CefRefPtr<CefClient> client = Client()) {
      if (CefRefPtr<CefLoadHandler> load = client->GetLoadHandler())
        load->OnLoadEnd(this, main_frame_, status ? status : 200);
    }
  }
  // The client may have closed the browser in OnLoadEnd. The state is asked from WebKit and not
  // taken as false, since the client may also have started another load there.
  if (!closed_)
    UpdateLoadingState(webkit_web_view_is_loading(web_view_));
}

// Finds the most exact code it can and tells the client. The sources are tried in order and the
// first that knows something wins: the proxy's record for this address, an engine error, the
// certificate's error, and last WebKit's general one.
void BrowserImpl::OnLoadFailed(const std::string& failing_uri, const GError* error) {
  load_failed_ = true;
  cef_errorcode_t code = LoopbackProxy::TakeFailure(identifier_, failing_uri);
  // Errors in the engine's own domain carry a cef_errorcode_t as their code already, so it needs
  // no mapping.
  if (code == ERR_NONE && error->domain == EngineErrorQuark())
    code = static_cast<cef_errorcode_t>(error->code);
  // A TLS error from GLib says little about the cause; OnCertificateError has stored the exact
  // code from the certificate's flags.
  if (code == ERR_NONE && error->domain == G_TLS_ERROR && last_tls_error_)
    code = static_cast<cef_errorcode_t>(last_tls_error_);
  if (code == ERR_NONE)
    code = NetworkErrorOf(error);
  CefRefPtr<CefClient> client = Client();
  if (!client)
    return;
  // An address with a scheme WebKit does not know is offered to the client's protocol handler
  // first, and the load error still follows.
  if (code == ERR_UNKNOWN_URL_SCHEME) {
    if (CefRefPtr<CefRequestHandler> handler = client->GetRequestHandler()) {
      bool allow_os_execution = false;
      handler->OnProtocolExecution(this, failing_uri, allow_os_execution);
    }
  }
  if (CefRefPtr<CefLoadHandler> load = client->GetLoadHandler())
    load->OnLoadError(this, main_frame_, code, ErrorText(code), failing_uri);
}

// Returning true means the client will answer later through the callback; false lets WebKit fail
// the load now.
bool BrowserImpl::OnCertificateError(const std::string& failing_uri, GTlsCertificate* certificate, unsigned errors) {
  // Stored before the handler is looked for, since OnLoadFailed needs it also when no client takes
  // part.
  last_tls_error_ = CertificateErrorOf(errors);
  CefRefPtr<CefClient> client = Client();
  CefRefPtr<CefRequestHandler> handler = client ? client->GetRequestHandler() : nullptr;
  if (!handler)
    return false;
  // Taken before the client is called, because the client may start another load inside the call,
  // and that moves load_serial_ on.
  const uint64_t serial = load_serial_;
  // Until the client answers, the load neither ends nor fails.
  awaited_certificate_ = {failing_uri, G_TLS_CERTIFICATE(g_object_ref(certificate))};
  if (handler->OnCertificateError(this, static_cast<cef_errorcode_t>(last_tls_error_), failing_uri,
                                  MakeSSLInfo(certificate, last_tls_error_),
                                  new CertificateErrorCallback(this, serial)))
    return true;
  // Declined at once: WebKit reports the failure itself.
  ForgetAwaitedCertificate();
  // The callback just released posts a refusal of its own. It finds no awaited certificate and so
  // changes nothing.
  return false;
}

// Ends the wait begun in OnCertificateError. A yes allows the certificate and loads the address
// again; a no is turned into the failure that was held back.
void BrowserImpl::OnCertificateAnswer(uint64_t serial, bool allow) {
  // Answers to a load that has given way to another change nothing.
  if (closed_ || serial != load_serial_ || !awaited_certificate_.certificate)
    return;
  // Copied, because forgetting the certificate also clears the stored address, which is needed
  // after that.
  const std::string uri = awaited_certificate_.uri;
  if (allow) {
    GUri* parsed = g_uri_parse(uri.c_str(), G_URI_FLAGS_NONE, nullptr);
    const char* host = parsed ? g_uri_get_host(parsed) : nullptr;
    if (host) {
      webkit_web_context_allow_tls_certificate_for_host(webkit_web_view_get_context(web_view_),
                                                        awaited_certificate_.certificate, host);
    }
    // The host text belongs to the parsed address. After this only the test for null may use it.
    if (parsed)
      g_uri_unref(parsed);
    // Must come before the new load: OnLoadFinished returns early as long as a certificate is
    // awaited, and the reload's end would go unreported.
    ForgetAwaitedCertificate();
    // An address with no host cannot be allowed, so it goes on to the failure below like a
    // refusal.
    if (host) {
      webkit_web_view_load_uri(web_view_, uri.c_str());
      return;
    }
  }
  ForgetAwaitedCertificate();
  // An error in the TLS domain is made up here so that OnLoadFailed picks the stored certificate
  // code and the client gets the same reason it was asked about.
  GError* error = g_error_new_literal(G_TLS_ERROR, G_TLS_ERROR_BAD_CERTIFICATE, "certificate not accepted");
  OnLoadFailed(uri, error);
  g_error_free(error);
  // OnLoadFinished left the loading state untouched while the answer was awaited, so it is brought
  // up to date here.
  UpdateLoadingState(webkit_web_view_is_loading(web_view_));
}

// Releases the reference taken in OnCertificateError and empties the record, so calling it with
// nothing awaited does nothing.
void BrowserImpl::ForgetAwaitedCertificate() {
  if (awaited_certificate_.certificate)
    g_object_unref(awaited_certificate_.certificate);
  awaited_certificate_ = {};
}

namespace {

// The framework saves what a page cannot show, and what its server says is
// an attachment.
bool IsDownload(WebKitResponsePolicyDecision* decision) {
  // Tested first, so content that cannot be shown is saved whatever its headers say.
  if (!webkit_response_policy_decision_is_mime_type_supported(decision))
    return true;
  WebKitURIResponse* response = webkit_response_policy_decision_get_response(decision);
  SoupMessageHeaders* headers = response ? webkit_uri_response_get_http_headers(response) : nullptr;
  const char* disposition = headers ? soup_message_headers_get_one(headers, "Content-Disposition") : nullptr;
  // Compares the first ten letters without regard to case, so "Attachment; filename=a.txt" counts
  // and "inline" does not. No header means the page is shown.
  return disposition && g_ascii_strncasecmp(disposition, "attachment", 10) == 0;
}

}  // namespace

// Lets the client stop a navigation once its response is known, before any of it is shown or
// saved. With no request handler nothing is cancelled.
BrowserImpl::ResponsePolicy BrowserImpl::OnMainOrSubFrameResponse(WebKitResponsePolicyDecision* decision) {
  CefRefPtr<CefClient> client = Client();
  CefRefPtr<CefRequestHandler> handler = client ? client->GetRequestHandler() : nullptr;
  bool cancel = false;
  if (handler) {
    const bool main = webkit_response_policy_decision_is_main_frame_main_resource(decision);
    // WebKit does not say which sub-frame navigates; the client gets a frame
    // that stands for it, of the main frame and with no identifier.
    CefRefPtr<FrameImpl> frame = main ? main_frame_ : new FrameImpl(this, 0, main_frame_->GetIdentifier(), "");
    CefRefPtr<CefRequest> request =
        RequestOf(webkit_response_policy_decision_get_request(decision), main ? RT_MAIN_FRAME : RT_SUB_FRAME);
    cancel = handler->OnBeforeBrowse(this, frame, request, false);
    if (!main)
      frame->Detach();
  }
  // A cancelled navigation is dropped before the download test, so it does not turn into a saved
  // file.
  if (cancel)
    return ResponsePolicy::kIgnore;
  return IsDownload(decision) ? ResponsePolicy::kDownload : ResponsePolicy::kShow;
}

// Popups and closing ----------------------------------------------------------

bool BrowserImpl::OnLinkOpenedAsTab(WebKitNavigationAction* action, bool new_window) {
  // Button 2 is the middle one in GDK's numbering.
  const bool middle = webkit_navigation_action_get_mouse_button(action) == 2;
  const unsigned modifiers = webkit_navigation_action_get_modifiers(action);
  // Only a clicked link with the middle button or Control held asks for a tab. Script navigations
  // and plain clicks return false and go on as usual.
  if (webkit_navigation_action_get_navigation_type(action) != WEBKIT_NAVIGATION_TYPE_LINK_CLICKED ||
      (!middle && !(modifiers & GDK_CONTROL_MASK)))
    return false;
  CefRefPtr<CefClient> client = Client();
  CefRefPtr<CefRequestHandler> handler = client ? client->GetRequestHandler() : nullptr;
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  const char* url = webkit_uri_request_get_uri(request);
  // Shift decides whether the tab would come to the front: Control and Shift ask for a foreground
  // tab, Control alone for a background one.
  const cef_window_open_disposition_t disposition =
      (modifiers & GDK_SHIFT_MASK) ? WOD_NEW_FOREGROUND_TAB : WOD_NEW_BACKGROUND_TAB;
  if (handler && handler->OnOpenURLFromTab(this, main_frame_, url ? url : "", disposition,
                                           webkit_navigation_action_is_user_gesture(action)))
    return true;
  // Without tabs, the link opens in this browser.
  if (new_window)
    webkit_web_view_load_request(web_view_, request);
  // For a link that wanted a new window, true says it has been dealt with, so no popup follows the
  // load just made. Otherwise false lets the navigation run in place.
  return new_window;
}

// Returns the widget WebKit is to fill with the new page, or null for no popup.
GtkWidget* BrowserImpl::OnPopup(WebKitNavigationAction* action) {
  CefRefPtr<CefClient> client = Client();
  CefRefPtr<CefLifeSpanHandler> life_span = client ? client->GetLifeSpanHandler() : nullptr;
  const char* target_url = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const char* target_name = webkit_navigation_action_get_frame_name(action);
  const bool link = webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED;
  CefWindowInfo window_info;
  // The popup begins with its opener's settings and client. The client gets both by reference in
  // OnBeforePopup and may put others in their place.
  CefBrowserSettings settings = settings_;
  CefPopupFeatures features;
  bool no_javascript_access = false;
  // A true answer refuses the popup. Without a life span handler nobody refuses and it opens.
  if (life_span &&
      life_span->OnBeforePopup(this, main_frame_, target_url ? target_url : "", target_name ? target_name : "",
                               link ? WOD_NEW_FOREGROUND_TAB : WOD_NEW_POPUP,
                               webkit_navigation_action_is_user_gesture(action), features, window_info, client,
                               settings, &no_javascript_access))
    return nullptr;
  // The opener's view makes it a related view, which WebKit requires of a view returned for a new
  // window.
  CefRefPtr<BrowserImpl> popup = new BrowserImpl(window_info, client, settings, request_context_, web_view_, view_);
  popup->Register();
  // WebKit loads the popup's page itself.
  popup->Start(std::string());
  // The client may have closed the popup in OnAfterCreated; its destroyed widget must not be
  // handed to WebKit.
  return popup->closed_ ? nullptr : GTK_WIDGET(popup->web_view_);
}

// Shows a popup's view, which ShowView left hidden.
void BrowserImpl::OnReadyToShow() { gtk_widget_show(GTK_WIDGET(web_view_)); }

void BrowserImpl::CloseBrowser(bool force_close) {
  OnUiThread([force_close](BrowserImpl* self) {
    if (self->closed_)
      return;
    // Forcing skips the page's unload handler, but the client is still asked through DoClose.
    if (force_close)
      self->OnPageClose();
    else
      // The page's unload handler runs first; WebKit then asks to close.
      webkit_web_view_try_close(self->web_view_);
  });
}

// Reached from a forced close, and when the page has agreed to go. A client without a life span
// handler has no say, and the browser is destroyed.
void BrowserImpl::OnPageClose() {
  CefRefPtr<CefClient> client = Client();
  CefRefPtr<CefLifeSpanHandler> life_span = client ? client->GetLifeSpanHandler() : nullptr;
  // A client that answers true closes its window itself; the browser goes
  // with the window's view.
  if (life_span && life_span->DoClose(this))
    return;
  Destroy();
}

// Asks the client once per drag and keeps the answer, since the question comes up again while the
// pointer moves over the page.
bool BrowserImpl::IsDragRefused(GdkDragContext* context) {
  if (context == drag_)
    return drag_refused_;
  if (drag_)
    g_object_unref(drag_);
  // Holding a reference keeps the address from being reused by a later drag, which would otherwise
  // pass for this one and get its answer.
  drag_ = GDK_DRAG_CONTEXT(g_object_ref(context));
  CefRefPtr<CefClient> client = Client();
  CefRefPtr<CefDragHandler> handler = client ? client->GetDragHandler() : nullptr;
  // With no drag handler the drag is accepted.
  drag_refused_ = handler && handler->OnDragEnter(this, MakeDragData(context), DragOperationsOf(context));
  return drag_refused_;
}

void BrowserImpl::OnFocusLeaving(bool next) {
  CefRefPtr<CefClient> client = Client();
  if (CefRefPtr<CefFocusHandler> focus = client ? client->GetFocusHandler() : nullptr)
    focus->OnTakeFocus(this, next);
}

void BrowserImpl::OnWidgetDestroyed() { Destroy(); }

void BrowserImpl::Destroy() {
  // Closing can start from the client, the page or the widget's end, and one may set off another.
  // The exchange lets the first through and turns the rest away.
  if (closed_.exchange(true))
    return;
  CefRefPtr<BrowserImpl> self(this);  // The client may drop the last other reference.
  // Comes first, so that taking the view apart does not call back into a half-closed browser.
  DisconnectWebViewSignals(web_view_, this);
  std::map<int64_t, CefRefPtr<FrameImpl>> frames;
  {
    std::lock_guard<std::mutex> lock(frames_mutex_);
    // The map is swapped out under the lock and the frames detached after it is free, so Detach
    // may use calls that take the same mutex. FindFrame gives null from here on.
    frames.swap(frames_);
  }
  for (auto& entry : frames)
    entry.second->Detach();
  if (devtools_)
    devtools_->Destroy();
  devtools_ = nullptr;
  CancelPrintDialogs(web_view_);
  // Any answer still to come finds closed_ set, so the certificate can be released now.
  ForgetAwaitedCertificate();
  if (drag_)
    g_object_unref(drag_);
  drag_ = nullptr;
  if (offscreen_)
    offscreen_->Close();
  // The hosting and offscreen parts were built around the web view, so they are ended before the
  // widget itself is destroyed.
  EndWidgetHost(host_);
  gtk_widget_destroy(GTK_WIDGET(web_view_));
  {
    std::lock_guard<std::mutex> lock(g_registry_mutex);
    // May drop the registry's last reference while the mutex is held; self above keeps the
    // destructor from running here.
    g_browsers.erase(identifier_);
  }
  CefRefPtr<CefClient> client;
  {
    std::lock_guard<std::mutex> lock(client_mutex_);
    // Emptying client_ breaks the circle of references between browser and client. The local copy
    // is kept for one more call.
    client.swap(client_);
  }
  // Made last, when the browser is out of the registry and its widget is gone, so the client can
  // count it as closed.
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
  // The task captures the pointer alone, because this object no longer exists when it runs.
  if (CefCurrentlyOn(TID_UI))
    g_object_unref(web_view);
  else
    CefPostTask(TID_UI, base::Closure([web_view] { g_object_unref(web_view); }));
}

// Page events ------------------------------------------------------------------

void BrowserImpl::OnScriptDialog(WebKitScriptDialog* dialog) {
  // Wraps the dialog before the client is looked for, so each way out below has something to
  // answer it with.
  CefRefPtr<CefJSDialogCallback> callback = new DialogCallback(dialog);
  CefRefPtr<CefClient> client = Client();
  CefRefPtr<CefJSDialogHandler> handler = client ? client->GetJSDialogHandler() : nullptr;
  const WebKitScriptDialogType type = webkit_script_dialog_get_dialog_type(dialog);
  const char* message = webkit_script_dialog_get_message(dialog);
  // This question goes to a handler method of its own, and its default is to continue, unlike the
  // other dialogs, which end as cancelled.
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
  // A client that returns true has taken over the dialog and answers through the callback, now or
  // later. It is given the page's origin and not the full address.
  const bool handled =
      handler && handler->OnJSDialog(this, platform::url::Origin(uri ? uri : ""), DialogTypeOf(type),
                                     message ? message : "", default_text ? default_text : "", callback, suppress);
  // Unasked, the dialog ends as cancelled: the engine has no dialogs of its
  // own, and WebKit's would stop a page nobody watches.
  if (!handled)
    callback->Continue(false, CefString());
}

// The page's frames died with the process, so they are dropped and loading is ended before the
// client hears of it and perhaps reloads.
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

void BrowserImpl::OnFullscreenChanged(bool fullscreen) {
  if (CefRefPtr<CefClient> client = Client()) {
    if (CefRefPtr<CefDisplayHandler> display = client->GetDisplayHandler())
      display->OnFullscreenModeChange(this, fullscreen);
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

// Sorts the messages sent from the page's side. Kinds with no case here are ignored, and the
// methods called read their fields in the order they were written.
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
    case ipc::kEditableFocus:
      OnEditableFocus(reader);
      break;
    default:
      break;
  }
}

void BrowserImpl::OnFrameDocument(ipc::MessageReader& reader) {
  int64_t frame_id, parent_id;
  std::string name, url;
  // A message that cannot be read in full is dropped. So is one about the main frame, whose
  // address is set by OnLoadCommitted, and one with identifier 0, which stands for no frame.
  if (!reader.Int64(frame_id) || !reader.Int64(parent_id) || !reader.String(name) || !reader.String(url) ||
      frame_id == main_frame_->GetIdentifier() || frame_id == 0)
    return;
  std::lock_guard<std::mutex> lock(frames_mutex_);
  // Makes an empty entry when the frame is new, and the next test tells the two cases apart. The
  // reference stays valid because the lock is held to the end.
  CefRefPtr<FrameImpl>& frame = frames_[frame_id];
  if (!frame) {
    // A parent not known here, perhaps already gone, is replaced by the main frame, so the new
    // frame is not tied to an identifier nobody can find.
    if (!frames_.count(parent_id))
      parent_id = main_frame_->GetIdentifier();
    frame = new FrameImpl(this, frame_id, parent_id, name);
  }
  // Runs for known frames as well, which is how a sub-frame's navigation reaches its address.
  frame->SetDocument(url, name);
}

void BrowserImpl::OnFrameGone(ipc::MessageReader& reader) {
  int64_t frame_id;
  // The main frame lasts as long as the browser and cannot be removed by a message.
  if (!reader.Int64(frame_id) || frame_id == main_frame_->GetIdentifier())
    return;
  CefRefPtr<FrameImpl> frame;
  {
    std::lock_guard<std::mutex> lock(frames_mutex_);
    const auto it = frames_.find(frame_id);
    if (it == frames_.end())
      return;
    // Keeps the frame alive past the erase, so it can be detached after the lock is free.
    frame = it->second;
    frames_.erase(it);
  }
  frame->Detach();
}

// Detaches every frame but the main one. They are collected under the lock and detached after it,
// as in Destroy.
void BrowserImpl::DropSubFrames() {
  std::vector<CefRefPtr<FrameImpl>> dropped;
  {
    std::lock_guard<std::mutex> lock(frames_mutex_);
    for (auto it = frames_.begin(); it != frames_.end();) {
      if (it->second != main_frame_) {
        dropped.push_back(it->second);
        // Erasing returns the next entry, so the loop moves on by itself only when nothing was
        // erased.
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
  // A message that could not be read comes back as null and is dropped. After closing there is no
  // client to give it to.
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
  // The client returns true when it has dealt with the line; otherwise, or with no display
  // handler, it goes to the log.
  if (!display || !display->OnConsoleMessage(this, text, source, line))
    LOG(INFO) << "CONSOLE: " << text << " (" << source << ":" << line << ")";
}

// Keeps whether an editable field has the focus, as the key events made for the client carry it.
// An unreadable message leaves the last value.
void BrowserImpl::OnEditableFocus(ipc::MessageReader& reader) {
  bool editable;
  if (reader.Bool(editable))
    editable_focus_ = editable;
}

// Keys ------------------------------------------------------------------------

namespace {

// Presses are raw key-downs here. Text characters take a separate way, through OnCharacterSent.
cef_key_event_type_t KeyEventTypeOf(const GdkEventKey& event) {
  return event.type == GDK_KEY_RELEASE ? KEYEVENT_KEYUP : KEYEVENT_RAWKEYDOWN;
}

}  // namespace

bool BrowserImpl::OnKeyBeforePage(const GdkEventKey& event) {
  // WebKit hands back what the page left alone through this same signal.
  if (keys_to_page_.IsReturned(event))
    return false;
  // First of two chances for the client: this one comes before the page, the one in
  // OnKeyLeftByPage after it. Returning true keeps the key from the page.
  CefRefPtr<CefKeyboardHandler> keyboard = KeyboardHandler();
  bool is_keyboard_shortcut = false;
  if (keyboard && keyboard->OnPreKeyEvent(this, KeyEventOf(event, KeyEventTypeOf(event), editable_focus_),
                                          const_cast<GdkEventKey*>(&event), &is_keyboard_shortcut))
    return true;
  // A press is noted in keys_to_page_, so it is known again when WebKit hands it back. A release
  // does not come back and is reported by a posted task instead.
  if (event.type == GDK_KEY_RELEASE)
    OnKeyReleaseGivenToPage(event);
  else
    keys_to_page_.Sent(event);
  return false;
}

// WebKit hands back only the presses its page left alone. A release has
// nothing the page does with it by default, so the client hears it as left
// alone once the page has had it.
void BrowserImpl::OnKeyReleaseGivenToPage(const GdkEventKey& event) {
  // Converted now, since the GDK event may be freed and the focus may move before the task runs.
  const CefKeyEvent key = KeyEventOf(event, KEYEVENT_KEYUP, editable_focus_);
  CefRefPtr<BrowserImpl> self(this);
  CefPostTask(TID_UI, base::Closure([self, key] {
    CefRefPtr<CefKeyboardHandler> keyboard = self->KeyboardHandler();
    // Null is passed for the native event, which no longer exists at this point. A browser closed
    // meanwhile reports nothing.
    if (keyboard && !self->closed_)
      keyboard->OnKeyEvent(self.get(), key, nullptr);
  }));
}

// GTK has no event for a character alone: the page takes its text with the
// key's press. The client hears it before and, unless it takes it, after.
void BrowserImpl::OnCharacterSent(const CefKeyEvent& event) {
  // Works on a copy, because the sender's event does not know where the focus is.
  CefKeyEvent key = event;
  key.focus_on_editable_field = editable_focus_;
  CefRefPtr<CefKeyboardHandler> keyboard = KeyboardHandler();
  bool is_keyboard_shortcut = false;
  if (keyboard && !keyboard->OnPreKeyEvent(this, key, nullptr, &is_keyboard_shortcut))
    keyboard->OnKeyEvent(this, key, nullptr);
}

bool BrowserImpl::OnKeyLeftByPage(const GdkEventKey& event) {
  // Only a press noted in OnKeyBeforePage and now returned goes on to the client. Any other key
  // event was not left by the page and is passed by.
  if (!keys_to_page_.TakeReturned(event))
    return false;
  CefRefPtr<CefKeyboardHandler> keyboard = KeyboardHandler();
  // The client's true stops the key here; false lets the toolkit use it, for example as a shortcut
  // of the window.
  return keyboard && keyboard->OnKeyEvent(this, KeyEventOf(event, KeyEventTypeOf(event), editable_focus_),
                                          const_cast<GdkEventKey*>(&event));
}

// Context menu ------------------------------------------------------------------

CefRefPtr<CefContextMenuHandler> BrowserImpl::ContextMenuHandler() const {
  CefRefPtr<CefClient> client = Client();
  return client ? client->GetContextMenuHandler() : nullptr;
}

// Builds a model of WebKit's menu, lets the client change it, then has either the client or WebKit
// show it. True means that WebKit is to show nothing.
bool BrowserImpl::OnContextMenu(WebKitContextMenu* menu, const GdkEvent* event, WebKitHitTestResult* hit) {
  CefRefPtr<CefContextMenuHandler> handler = ContextMenuHandler();
  const ipc::MenuPlace place = ReadMenuPlace(menu);
  // The page names the frame it was clicked in; if it is unknown here, the main frame stands in,
  // so the client is given a frame in each case.
  CefRefPtr<CefFrame> frame = place.frame_id ? FindFrame(place.frame_id) : nullptr;
  if (!frame)
    frame = main_frame_;
  CefRefPtr<CefContextMenuParams> params =
      MakeContextMenuParams(event, hit, place, !frame->IsMain(), main_frame_->GetURL().ToString());
  CefRefPtr<CefMenuModel> model = ModelOf(menu);
  if (handler)
    handler->OnBeforeContextMenu(this, frame, params, model);
  // The client removes a menu by emptying its model. No menu state has been set yet, so nothing
  // has to be ended.
  if (model->GetCount() == 0)
    return true;
  menu_frame_ = frame;
  menu_params_ = params;
  // Numbers each menu, so a late answer or hiding of an earlier one cannot act on the menu now
  // open.
  const int serial = ++menu_serial_;
  CefRefPtr<BrowserImpl> self(this);
  CefRefPtr<RunContextMenuCallback> callback = new RunContextMenuCallback([self, serial](int id, int flags) {
    if (serial != self->menu_serial_)
      return;
    // The order matters: the command needs the frame and parameters that EndContextMenu clears.
    self->OnContextMenuChosen(id, flags);
    self->EndContextMenu(serial);
  });
  if (handler && handler->RunContextMenu(this, frame, params, model, callback.get()))
    return true;
  // The client has declined to show the menu itself, so its callback is dropped before WebKit's
  // menu is filled from the model.
  callback->Drop();
  ShowModelIn(menu, model, [self](int command_id) { self->OnContextMenuChosen(command_id, EVENTFLAG_NONE); });
  return false;
}

void BrowserImpl::OnContextMenuChosen(int command_id, int event_flags) {
  // Local copies keep the frame and parameters alive during the client's call.
  CefRefPtr<CefFrame> frame = menu_frame_;
  CefRefPtr<CefContextMenuParams> params = menu_params_;
  if (!frame || closed_)
    return;
  CefRefPtr<CefContextMenuHandler> handler = ContextMenuHandler();
  // A negative id means nothing was chosen. The client sees the command first, and the built-in
  // action runs only if it does not take it.
  if (command_id >= 0 && !(handler && handler->OnContextMenuCommand(this, frame, params, command_id, event_flags)))
    RunMenuCommand(command_id);
}

void BrowserImpl::OnContextMenuHidden() {
  // GTK hides a menu before it runs the item chosen in it: the menu ends
  // after that.
  CefRefPtr<BrowserImpl> self(this);
  // Taken now and not in the task, because another menu may have opened by the time it runs.
  const int serial = menu_serial_;
  CefPostTask(TID_UI, base::Closure([self, serial] { self->EndContextMenu(serial); }));
}

// May be reached twice for one menu, once by a choice and once by hiding. The second time
// menu_frame_ is null already, so the client hears of the end once.
void BrowserImpl::EndContextMenu(int serial) {
  if (serial != menu_serial_)
    return;
  CefRefPtr<CefFrame> frame = menu_frame_;
  // Cleared before the client is called, so a call back from the handler finds the menu over.
  menu_frame_ = nullptr;
  menu_params_ = nullptr;
  CefRefPtr<CefContextMenuHandler> handler = ContextMenuHandler();
  if (frame && handler && !closed_)
    handler->OnContextMenuDismissed(this, frame);
}

// Runs the standard commands: those on history, loading and printing go to the browser, those on
// editing to the frame the menu was opened in. Other ids, such as a client's own, do nothing here.
void BrowserImpl::RunMenuCommand(int command_id) {
  switch (command_id) {
    case MENU_ID_BACK:
      GoBack();
      break;
    case MENU_ID_FORWARD:
      GoForward();
      break;
    case MENU_ID_RELOAD:
      Reload();
      break;
    case MENU_ID_RELOAD_NOCACHE:
      ReloadIgnoreCache();
      break;
    case MENU_ID_STOPLOAD:
      StopLoad();
      break;
    case MENU_ID_UNDO:
      menu_frame_->Undo();
      break;
    case MENU_ID_REDO:
      menu_frame_->Redo();
      break;
    case MENU_ID_CUT:
      menu_frame_->Cut();
      break;
    case MENU_ID_COPY:
      menu_frame_->Copy();
      break;
    case MENU_ID_PASTE:
      menu_frame_->Paste();
      break;
    case MENU_ID_DELETE:
      menu_frame_->Delete();
      break;
    case MENU_ID_SELECT_ALL:
      menu_frame_->SelectAll();
      break;
    case MENU_ID_PRINT:
      Print();
      break;
    default:
      break;
  }
}

// Files a page asks for ----------------------------------------------------------

void BrowserImpl::OnRunFileChooser(WebKitFileChooserRequest* chooser) {
  FileDialogRequest request;
  request.kind = webkit_file_chooser_request_get_select_multiple(chooser) ? FileDialogRequest::Kind::kOpenMultiple
                                                                           : FileDialogRequest::Kind::kOpen;
  if (const char* const* types = webkit_file_chooser_request_get_mime_types(chooser)) {
    // WebKit's list of types ends with a null pointer.
    for (; *types; ++types)
      request.accept_filters.push_back(*types);
  }
  const char* const* selected = webkit_file_chooser_request_get_selected_files(chooser);
  // Only the first of the files chosen before is used, as the place where the dialog starts.
  if (selected && *selected)
    request.default_path = *selected;
  // The dialog may answer long after this call has ended, so the request is kept until then. The
  // function below gives the reference back and must therefore run exactly once.
  g_object_ref(chooser);
  auto done = [chooser](const FileDialogAnswer& answer) {
    // No paths means the user backed out, and the page is told so.
    if (answer.paths.empty()) {
      webkit_file_chooser_request_cancel(chooser);
    } else {
      std::vector<const char*> paths;
      for (const std::string& path : answer.paths)
        paths.push_back(path.c_str());
      // WebKit reads up to a null pointer. The other entries point into the answer's strings,
      // which live until this function ends.
      paths.push_back(nullptr);
      webkit_file_chooser_request_select_files(chooser, paths.data());
    }
    g_object_unref(chooser);
  };
  // Without a dialog to show, the empty answer cancels the request, so the page is not left
  // waiting.
  if (const auto& run = GetViewHooks().run_file_dialog)
    run(request, done);
  else
    done(FileDialogAnswer());
}

// Permissions ---------------------------------------------------------------------

bool BrowserImpl::OnPermissionRequest(WebKitPermissionRequest* request) {
  // Cameras and microphones are settled at once, with no call to the client.
  if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
    // The framework asks nobody: the switch decides.
    if (ReadEngineSwitches().enable_media_stream)
      webkit_permission_request_allow(request);
    else
      webkit_permission_request_deny(request);
    return true;
  }
  // False leaves the other kinds of request to WebKit.
  if (!WEBKIT_IS_GEOLOCATION_PERMISSION_REQUEST(request))
    return false;
  CefRefPtr<CefGeolocationCallback> callback = new PermissionCallback(request);
  CefRefPtr<CefClient> client = Client();
  CefRefPtr<CefGeolocationHandler> handler = client ? client->GetGeolocationHandler() : nullptr;
  // WebKit does not say which frame asks: the page does.
  const std::string url = main_frame_->GetURL().ToString();
  // Each request put to the client gets the next number, so 1 for the first. With no handler, or
  // one that returns false, the page is refused; a client that returns true answers through the
  // callback.
  if (!handler || !handler->OnRequestGeolocationPermission(this, url, ++permission_requests_, callback))
    callback->Continue(false);
  return true;
}

// Frames and messages -------------------------------------------------------

bool BrowserImpl::IsSame(CefRefPtr<CefBrowser> that) { return that && that->GetIdentifier() == identifier_; }

// The main frame gets its address when a load commits, so this is false until then.
bool BrowserImpl::HasDocument() { return main_frame_ && !main_frame_->GetURL().empty(); }

// The frame object still exists after closing, but it is no longer handed out.
CefRefPtr<CefFrame> BrowserImpl::GetMainFrame() { return closed_ ? nullptr : main_frame_; }

// The main frame is given whichever frame has the focus.
CefRefPtr<CefFrame> BrowserImpl::GetFocusedFrame() { return GetMainFrame(); }

CefRefPtr<CefFrame> BrowserImpl::GetFrame(int64_t identifier) { return FindFrame(identifier); }

// Gives null for an unknown identifier, a frame that has gone, and a closed browser, whose map is
// empty.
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
  // Whatever the caller's list held before is thrown away.
  identifiers.clear();
  for (const auto& entry : frames_)
    identifiers.push_back(entry.first);
}

// True says that the message was queued, not that the page got it: the browser may close before
// the posted send runs.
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
    // Tested when the task runs and not when it is posted, since the view may have been destroyed
    // while the message waited.
    WebKitUserMessage* user_message = self->closed_ ? nullptr : ipc::ToUserMessage(message);
    if (user_message)
      webkit_web_view_send_message_to_page(self->web_view_, user_message, nullptr, nullptr, nullptr);
  }));
}

// The reply is called once in either case: at once with empty text if the browser is closed or the
// message cannot be made, else later from PageAnswered.
void BrowserImpl::AskPage(const ipc::Message& message, std::function<void(const std::string&)> reply) {
  WebKitUserMessage* user_message = closed_ ? nullptr : ipc::ToUserMessage(message);
  if (!user_message) {
    reply(std::string());
    return;
  }
  // The function goes on the heap because WebKit's callback carries a bare pointer. PageAnswered
  // takes it over and frees it.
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

// Turns WebKit's factor back into a level. Off the UI thread, or once closed, it gives 0, which is
// also the level of an unzoomed page.
double BrowserImpl::GetZoomLevel() {
  if (!CefCurrentlyOn(TID_UI) || closed_)
    return 0;
  const double factor = webkit_web_view_get_zoom_level(web_view_);
  // WebKit keeps the factor in single precision, which the logarithm turns
  // into a level a little off the one set: callers step from the level they
  // read, and compare it with the ones they set.
  if (static_cast<float>(factor) == static_cast<float>(std::pow(kZoomStep, zoom_level_)))
    return zoom_level_;
  // Reached when the zoom was changed other than through SetZoomLevel. Level 1 is the factor 1.2,
  // which in single precision would come out here as about 1.0000002.
  return std::log(factor) / std::log(kZoomStep);
}

void BrowserImpl::SetZoomLevel(double zoom_level) {
  OnUiThread([zoom_level](BrowserImpl* self) {
    if (self->closed_)
      return;
    // The level is kept beside the factor, so GetZoomLevel can return exactly what was set. Level
    // 2 gives 1.2 times 1.2, a factor of 1.44, and level -1 about 0.83.
    self->zoom_level_ = zoom_level;
    webkit_web_view_set_zoom_level(self->web_view_, std::pow(kZoomStep, zoom_level));
  });
}

void BrowserImpl::Print() {
  {
    cef_internal::FrameworkState& state = cef_internal::State();
    std::lock_guard<std::mutex> lock(state.mutex);
    // Noted before the dialog is posted, so the request is on record as soon as Print returns.
    state.print_requests.push_back(identifier_);
  }
  // Later, so the caller goes on while the dialog is up.
  CefRefPtr<BrowserImpl> self(this);
  CefPostTask(TID_UI, base::Closure([self] {
    if (!self->closed_)
      RunPrintDialog(self->web_view_);
  }));
}

void BrowserImpl::PrintToPDF(const CefString& path, const CefPdfPrintSettings& settings,
                             CefRefPtr<CefPdfPrintCallback> callback) {
  // The path is copied into a plain string, which the task and the final report can both hold
  // after the caller's has gone.
  const std::string file = path.ToString();
  OnUiThread([file, settings, callback](BrowserImpl* self) {
    auto done = [file, callback](bool ok) {
      if (callback)
        callback->OnPdfPrintFinished(file, ok);
    };
    // A closed browser still reports, as a failure, so a caller waiting for the callback is not
    // left without an answer.
    if (self->closed_)
      done(false);
    else
      PrintToPdf(self->web_view_, file, settings, done);
  });
}

void BrowserImpl::RunFileDialog(FileDialogMode mode, const CefString& title, const CefString& default_file_path,
                                const std::vector<CefString>& accept_filters, int selected_accept_filter,
                                CefRefPtr<CefRunFileDialogCallback> callback) {
  FileDialogRequest request;
  request.kind = DialogKind(mode);
  // The prompt is a flag bit beside the kind, which DialogKind masked off.
  request.overwrite_prompt = (mode & FILE_DIALOG_OVERWRITEPROMPT_FLAG) != 0;
  request.title = title.ToString();
  request.default_path = default_file_path.ToString();
  for (const CefString& filter : accept_filters)
    request.accept_filters.push_back(filter.ToString());
  request.selected_accept_filter = selected_accept_filter;
  auto done = [callback](const FileDialogAnswer& answer) {
    if (!callback)
      return;
    // An empty list of paths tells the client that the dialog was dismissed.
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
    // With no dialog to show, the client is told of a dismissal, with the filter it had chosen
    // itself and no paths.
    FileDialogAnswer dismissed;
    dismissed.selected_accept_filter = request.selected_accept_filter;
    done(dismissed);
  }));
}

void BrowserImpl::ShowDevTools(const CefWindowInfo& window_info, CefRefPtr<CefClient> client,
                               const CefBrowserSettings&, const CefPoint&) {
  OnUiThread([window_info, client](BrowserImpl* self) {
    if (self->closed_)
      return;
    // The open ones come to the front; the client and window given then are
    // left unused, as the framework's clients expect.
    if (self->HasDevTools()) {
      self->devtools_->Show();
      return;
    }
    // Also reached when earlier tools were closed by themselves; their object is then replaced by
    // the new one.
    self->devtools_ = DevToolsBrowser::Open(self->web_view_, window_info, client, self->request_context_);
  });
}

void BrowserImpl::CloseDevTools() {
  OnUiThread([](BrowserImpl* self) {
    // Destroying tools that have closed already is left to their own Destroy; the pointer is
    // emptied in each case.
    if (self->devtools_)
      self->devtools_->Destroy();
    self->devtools_ = nullptr;
  });
}

// The tools can close without CloseDevTools, and the pointer then stays set, so both are tested.
bool BrowserImpl::HasDevTools() { return devtools_ && !devtools_->IsClosed(); }

void BrowserImpl::SetWindowlessFrameRate(int frame_rate) {
  // Keeps the rate from 1 to 60: 0 becomes 1 and 90 becomes 60. It is stored even when no
  // offscreen view exists yet, as ShowView starts one with it.
  windowless_frame_rate_ = std::clamp(frame_rate, 1, 60);
  OnUiThread([](BrowserImpl* self) {
    if (self->offscreen_)
      self->offscreen_->SetFrameRate(self->windowless_frame_rate_);
  });
}

void BrowserImpl::SendKeyEvent(const CefKeyEvent& event) {
  OnUiThread([event](BrowserImpl* self) {
    if (self->closed_)
      return;
    // A character has no GTK event, so it goes straight to the client's handlers and not through
    // the widget.
    if (event.type == KEYEVENT_CHAR) {
      CefKeyEvent character = event;
      character.windows_key_code = WindowsKeyCodeOf(event);
      self->OnCharacterSent(character);
      return;
    }
    GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(self->web_view_));
    // The web view takes it as it takes the keyboard's: the client first,
    // then the page, then the client again for what the page left alone.
    if (GdkEvent* key = NewGdkKeyEvent(event, window)) {
      // The widget handles the event inside this call and does not take it over, so it is freed
      // right after.
      gtk_widget_event(GTK_WIDGET(self->web_view_), key);
      gdk_event_free(key);
    }
  });
}

}  // namespace cef_engine
