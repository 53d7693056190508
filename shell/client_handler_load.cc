// Load and request handling of the client handler.
#include <algorithm>
#include <cctype>

#include "include/cef_command_line.h"
#include "shell/browser_view.h"
#include "shell/client_handler.h"
#include "shell/error_page.h"
#include "shell/test_runner.h"

namespace client {
namespace {

// Storage a page may ask for.
constexpr int64_t kMaxQuotaBytes = 20 * 1024 * 1024;
// A start page with this address kills its renderer on purpose; loading it again after the crash
// would go on without end.
const char kCrashUrl[] = "chrome://crash";
// The colon is part of the prefix, so that a longer scheme name starting with the same letters
// does not match.
const char kSpotifyScheme[] = "spotify:";
const char kSslClientCertificate[] = "ssl-client-certificate";

// A text shorter than the prefix compares as unequal, so "spot" does not start with "spotify:". An
// empty prefix matches every text, so callers have to rule it out where that matters.
bool StartsWith(const std::string& text, const std::string& prefix) { return text.compare(0, prefix.size(), prefix) == 0; }

std::string Lower(std::string text) {
  // The unsigned parameter matters: tolower is undefined for the negative values that a plain char
  // can hold.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

}  // namespace

void ClientHandler::OnLoadingStateChange(CefRefPtr<CefBrowser>, bool is_loading, bool can_go_back,
                                         bool can_go_forward) {
  NotifyLoadingState(is_loading, can_go_back, can_go_forward);
}

void ClientHandler::OnLoadStart(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, cef_transition_type_t) {}

void ClientHandler::OnLoadEnd(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame>, int) {
  // The first load end of any frame shows the page, whatever its outcome, and
  // ends the start-up animation of the main window.
  const CefWindowHandle view = browser->GetHost()->GetWindowHandle();
  // The hidden view itself serves as the "not shown yet" flag; OnAfterCreated sets it for each new
  // browser.
  if (!IsBrowserViewHidden(view))
    return;
  SetBrowserViewHidden(view, false);
  StopStartupAnimation(view);
}

void ClientHandler::OnLoadError(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame, ErrorCode error_code,
                                const CefString&, const CefString& failed_url) {
  // An aborted load is no failure to report: a new navigation or a download ends the old load in
  // this way.
  if (error_code == ERR_ABORTED)
    return;
  // Such links are meant for an external program, so the browser's failure to load them is
  // expected. The test looks at the frame's address, not at the failed one.
  if (error_code == ERR_UNKNOWN_URL_SCHEME && StartsWith(frame->GetURL().ToString(), kSpotifyScheme))
    return;
  // The error page failing to load must not load it again, for ever.
  if (IsErrorPageUrl(failed_url.ToString()))
    return;
  LoadErrorPage(frame);
}

bool ClientHandler::OnBeforeBrowse(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, CefRefPtr<CefRequest>,
                                   bool) {
  // The router cancels the open queries of a page that is being left.
  if (router_)
    router_->OnBeforeBrowse(browser, frame);
  // False lets the navigation go ahead; this method only passes on the news.
  return false;
}

bool ClientHandler::OnOpenURLFromTab(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, const CefString&,
                                     cef_window_open_disposition_t, bool) {
  return true;
}

cef_return_value_t ClientHandler::OnBeforeResourceLoad(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                                       CefRefPtr<CefRequest> request,
                                                       CefRefPtr<CefRequestCallback> callback) {
  return resource_manager_->OnBeforeResourceLoad(browser, frame, request, callback);
}

CefRefPtr<CefResourceHandler> ClientHandler::GetResourceHandler(CefRefPtr<CefBrowser> browser,
                                                                CefRefPtr<CefFrame> frame,
                                                                CefRefPtr<CefRequest> request) {
  return resource_manager_->GetResourceHandler(browser, frame, request);
}

CefRefPtr<CefResponseFilter> ClientHandler::GetResourceResponseFilter(CefRefPtr<CefBrowser> browser,
                                                                      CefRefPtr<CefFrame> frame,
                                                                      CefRefPtr<CefRequest> request,
                                                                      CefRefPtr<CefResponse> response) {
  return test_runner::GetResourceResponseFilter(browser, frame, request, response);
}

bool ClientHandler::OnQuotaRequest(CefRefPtr<CefBrowser>, const CefString&, int64_t new_size,
                                   CefRefPtr<CefRequestCallback> callback) {
  // The limit is 20 * 1024 * 1024 = 20971520 bytes. A request for exactly that much is granted,
  // one byte more is refused.
  callback->Continue(new_size <= kMaxQuotaBytes);
  return true;
}

void ClientHandler::OnProtocolExecution(CefRefPtr<CefBrowser>, const CefString& url, bool& allow_os_execution) {
  if (StartsWith(url.ToString(), kSpotifyScheme))
    allow_os_execution = true;
}

bool ClientHandler::OnCertificateError(CefRefPtr<CefBrowser> browser, cef_errorcode_t, const CefString&,
                                       CefRefPtr<CefSSLInfo> ssl_info, CefRefPtr<CefRequestCallback>) {
  // Certificate errors are never accepted; with a certificate to blame the
  // page says so.
  if (!ssl_info || !ssl_info->GetX509Certificate())
    return false;
  LoadErrorPage(browser->GetMainFrame());
  // The request stays cancelled; what appears is the separate load started above.
  return false;
}

bool ClientHandler::OnSelectClientCertificate(CefRefPtr<CefBrowser>, bool, const CefString&, int,
                                              const X509CertificateList& certificates,
                                              CefRefPtr<CefSelectClientCertificateCallback> callback) {
  CefRefPtr<CefCommandLine> command_line = CefCommandLine::GetGlobalCommandLine();
  // False leaves the choice to the framework, as if this method did not exist.
  if (!command_line->HasSwitch(kSslClientCertificate))
    return false;
  const std::string name = command_line->GetSwitchValue(kSslClientCertificate).ToString();
  // A switch without a value means going on with no client certificate at all.
  if (name.empty()) {
    callback->Select(nullptr);
    return true;
  }
  for (const auto& certificate : certificates) {
    CefRefPtr<CefX509CertPrincipal> subject = certificate->GetSubject();
    // The comparison is exact, including case. A certificate without a subject is passed over.
    if (subject && subject->GetDisplayName().ToString() == name) {
      callback->Select(certificate);
      // The callback may be used only once, so the first match ends the search.
      break;
    }
  }
  return true;
}

void ClientHandler::OnRenderProcessTerminated(CefRefPtr<CefBrowser> browser, cef_termination_status_t) {
  // Lets the router drop the queries of the dead renderer, and must happen even when no reload
  // follows.
  if (router_)
    router_->OnRenderProcessTerminated(browser);
  // An empty start address has to be caught here: as a prefix it would match every page below.
  if (start_url_.empty() || start_url_ == kCrashUrl)
    return;
  CefRefPtr<CefFrame> frame = browser->GetMainFrame();
  const std::string url = frame ? frame->GetURL().ToString() : std::string();
  // The page that was showing when the renderer died is not loaded again.
  if (url.empty() || StartsWith(Lower(url), Lower(start_url_)))
    return;
  // Reached only when some other page was showing, so a start page that crashes its own renderer
  // is not loaded over and over.
  frame->LoadURL(start_url_);
}

}  // namespace client
