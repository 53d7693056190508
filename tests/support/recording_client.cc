/*
 * Turns the framework's callbacks into short texts in `events`, which tests wait on by pumping the
 * main loop. Open, OpenIn, WaitFor and Evaluate all work this way: they start something or
 * nothing, then run the loop until a callback has changed the recorded state or the wait runs out.
 * Return values come from the public fields a test sets beforehand, and a router, when present, is
 * told before the event is recorded. Resource requests are kept apart under a mutex, because they
 * arrive off the UI thread.
 */
#include "tests/support/recording_client.h"

#include <algorithm>
#include <iostream>

#include "tests/support/page_answer.h"
#include "tests/support/wait_until.h"

namespace test_support {
namespace {

// A null frame counts as "sub".
std::string FramePart(CefRefPtr<CefFrame> frame) { return frame && frame->IsMain() ? "main" : "sub"; }

constexpr char kAnswerPrefix[] = "answer:";

}  // namespace

CefRefPtr<CefBrowser> RecordingClient::Open(const std::string& url, CefRefPtr<CefRequestContext> context) {
  // Browsers are only ever appended, so the old size is the index of the next one reported: with
  // two known, the new one is browsers[2]. Closed browsers stay in the list, which keeps this
  // true. Null means that none was reported in time.
  const size_t known = browsers.size();
  CefBrowserHost::CreateBrowser(CefWindowInfo(), this, url, CefBrowserSettings(), context);
  RunMainLoopUntil([&] { return browsers.size() > known; });
  return browsers.size() > known ? browsers[known] : nullptr;
}

CefRefPtr<CefBrowser> RecordingClient::OpenIn(const CefWindowInfo& window_info, const std::string& url) {
  const size_t known = browsers.size();
  CefBrowserHost::CreateBrowser(window_info, this, url, CefBrowserSettings(), nullptr);
  RunMainLoopUntil([&] { return browsers.size() > known; });
  return browsers.size() > known ? browsers[known] : nullptr;
}

bool RecordingClient::Saw(const std::string& event) const {
  return std::find(events.begin(), events.end(), event) != events.end();
}

bool RecordingClient::WaitFor(const std::string& event) {
  // The text must match a whole event, and one recorded before the call counts too. Call Clear
  // first to wait for a fresh occurrence.
  const bool seen = RunMainLoopUntil([&] { return Saw(event); }, std::chrono::seconds(10));
  if (!seen) {
    std::cerr << "never saw \"" << event << "\"; the client saw:\n";
    for (const std::string& e : events)
      std::cerr << "  " << e << "\n";
  }
  return seen;
}

std::string RecordingClient::Evaluate(const std::string& expression) {
  const PageAnswer page_answer(kAnswerPrefix, expression);
  // A browser must have been reported already, since browser() is null before that.
  browser()->GetMainFrame()->ExecuteJavaScript(page_answer.script(), "", 0);
  const std::string title = "title ";
  std::string answer = "<no answer>";
  RunMainLoopUntil([&] {
    // Each pass rescans all the events, because other titles may come before the answer. From
    // "title answer:..." the first six characters are cut, and ReadFrom turns away titles that are
    // not this answer's. If none matches in time, "<no answer>" is returned.
    for (const std::string& event : events) {
      if (event.compare(0, title.size(), title) != 0)
        continue;
      if (std::optional<std::string> value = page_answer.ReadFrom(event.substr(title.size()))) {
        answer = *value;
        return true;
      }
    }
    return false;
  });
  return answer;
}

std::vector<CefRefPtr<CefRequest>> RecordingClient::ResourceRequests() {
  // A copy is returned, so the caller can walk it while the IO thread goes on appending.
  std::lock_guard<std::mutex> lock(mutex_);
  return resource_requests_;
}

bool RecordingClient::OnBeforePopup(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, const CefString& target_url,
                                    const CefString& target_frame_name, cef_window_open_disposition_t disposition,
                                    bool, const CefPopupFeatures&, CefWindowInfo&, CefRefPtr<CefClient>&,
                                    CefBrowserSettings&, bool*) {
  events.push_back("popup " + target_url.ToString() + " " + target_frame_name.ToString() + " " +
                   std::to_string(disposition));
  // True blocks the popup, so the flag is inverted. The event is recorded either way.
  return !allow_popups;
}

void RecordingClient::OnAfterCreated(CefRefPtr<CefBrowser> browser) {
  // This growth is what Open and OpenIn wait for. A popup that is let through and reported to this
  // client lands here as well.
  browsers.push_back(browser);
  events.push_back("created");
}

bool RecordingClient::DoClose(CefRefPtr<CefBrowser>) {
  events.push_back("do close");
  // False lets the framework carry on with its normal close.
  return false;
}

void RecordingClient::OnBeforeClose(CefRefPtr<CefBrowser> browser) {
  if (router)
    router->OnBeforeClose(browser);
  events.push_back("closed " + std::to_string(browser->GetIdentifier()));
}

void RecordingClient::OnLoadingStateChange(CefRefPtr<CefBrowser>, bool is_loading, bool, bool) {
  events.push_back(is_loading ? "loading" : "idle");
}

void RecordingClient::OnLoadStart(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame, cef_transition_type_t) {
  events.push_back(FramePart(frame) + " start");
}

void RecordingClient::OnLoadEnd(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame, int status) {
  events.push_back(FramePart(frame) + " end " + std::to_string(status));
}

void RecordingClient::OnLoadError(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame, ErrorCode code,
                                  const CefString&, const CefString& failed_url) {
  events.push_back(FramePart(frame) + " error " + std::to_string(code) + " " + failed_url.ToString());
}

void RecordingClient::OnAddressChange(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame, const CefString& url) {
  events.push_back(FramePart(frame) + " address " + url.ToString());
}

void RecordingClient::OnTitleChange(CefRefPtr<CefBrowser>, const CefString& title) {
  events.push_back("title " + title.ToString());
}

bool RecordingClient::OnConsoleMessage(CefRefPtr<CefBrowser>, const CefString& message, const CefString&, int line) {
  events.push_back("console " + message.ToString() + ":" + std::to_string(line));
  return true;
}

bool RecordingClient::OnJSDialog(CefRefPtr<CefBrowser>, const CefString& origin_url, cef_jsdialog_type_t type,
                                 const CefString& text, const CefString& default_text,
                                 CefRefPtr<CefJSDialogCallback> callback, bool&) {
  events.push_back("dialog " + std::to_string(type) + " " + text.ToString() + " [" + default_text.ToString() +
                   "] " + origin_url.ToString());
  // With no function set this is false, which leaves the dialog to the framework. A function that
  // returns true takes over answering through the callback.
  return dialogs && dialogs(type, text.ToString(), callback);
}

bool RecordingClient::OnOpenURLFromTab(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, const CefString& target_url,
                                       cef_window_open_disposition_t disposition, bool user_gesture) {
  events.push_back("tab " + target_url.ToString() + " " + std::to_string(disposition) +
                   (user_gesture ? " gesture" : ""));
  // True cancels the navigation.
  return cancel_tabs;
}

bool RecordingClient::OnBeforeBrowse(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                     CefRefPtr<CefRequest> request, bool) {
  // The router needs to hear of a navigation before it goes ahead, so that it can cancel the
  // frame's pending queries.
  if (router)
    router->OnBeforeBrowse(browser, frame);
  events.push_back("browse " + FramePart(frame) + " " + request->GetURL().ToString());
  return false;
}

cef_return_value_t RecordingClient::OnBeforeResourceLoad(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>,
                                                         CefRefPtr<CefRequest> request, CefRefPtr<CefRequestCallback>) {
  // This runs on the IO thread, so it takes the lock and leaves `events`, which has none, alone.
  std::lock_guard<std::mutex> lock(mutex_);
  resource_requests_.push_back(request);
  return RV_CONTINUE;
}

CefRefPtr<CefResourceHandler> RecordingClient::GetResourceHandler(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>,
                                                                  CefRefPtr<CefRequest> request) {
  // Called on the IO thread without a lock, so set `resources` before starting any load. A null
  // handler lets the request go to the network.
  return resources ? resources(request) : nullptr;
}

CefRefPtr<CefResponseFilter> RecordingClient::GetResourceResponseFilter(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>,
                                                                        CefRefPtr<CefRequest>,
                                                                        CefRefPtr<CefResponse>) {
  // The same filter object serves every response, so any state it keeps carries over from one to
  // the next. Null leaves responses unfiltered.
  return filter;
}

void RecordingClient::OnProtocolExecution(CefRefPtr<CefBrowser>, const CefString& url, bool&) {
  events.push_back("protocol " + url.ToString());
}

bool RecordingClient::OnCertificateError(CefRefPtr<CefBrowser>, cef_errorcode_t cert_error,
                                         const CefString& request_url, CefRefPtr<CefSSLInfo> ssl_info,
                                         CefRefPtr<CefRequestCallback> callback) {
  // Both the SSL info and its certificate may be null; the event then ends in "-" in place of the
  // subject's name.
  CefRefPtr<CefX509Certificate> certificate = ssl_info ? ssl_info->GetX509Certificate() : nullptr;
  events.push_back("certificate " + std::to_string(cert_error) + " " + request_url.ToString() + " " +
                   (certificate ? certificate->GetSubject()->GetDisplayName().ToString() : "-"));
  return certificates && certificates(callback);
}

void RecordingClient::OnRenderProcessTerminated(CefRefPtr<CefBrowser> browser, cef_termination_status_t status) {
  if (router)
    router->OnRenderProcessTerminated(browser);
  events.push_back("renderer gone " + std::to_string(status));
}

bool RecordingClient::OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefProcessId source_process,
                                               CefRefPtr<CefProcessMessage> message) {
  // The router's verdict is ignored, so its query messages are recorded in `messages` and `events`
  // like any others.
  if (router)
    router->OnProcessMessageReceived(browser, source_process, message);
  messages.push_back(message);
  events.push_back("message " + message->GetName().ToString());
  return true;
}

std::vector<std::string> MainFrameLoadEvents(const std::vector<std::string>& events) {
  std::vector<std::string> kept;
  for (const std::string& event : events) {
    // The tests look at the start of the text, so "main end 200" stays while "sub start" goes.
    // "browse main ..." goes too, as "main " is not at its beginning. Order and duplicates are
    // kept.
    if (event == "loading" || event == "idle" || event == "created" || event.compare(0, 5, "main ") == 0 ||
        event.compare(0, 6, "title ") == 0)
      kept.push_back(event);
  }
  return kept;
}

}  // namespace test_support
