/*
 * Drives a browser from the UI thread by starting asynchronous CEF work and running the main loop
 * until a callback has stored its result. The client acts as its own life span, load and request
 * handler: creation fills in the browser, main-frame load callbacks append outcomes, and resource
 * callbacks are forwarded to the manager or the filter function. Source and text of a page are
 * fetched by the same pattern, with a string visitor.
 */
#include "tests/support/managed_client.h"

#include "include/cef_request_context.h"
#include "tests/support/wait_until.h"

namespace test_support {
namespace {

// Writes the string to a variable of the caller and then raises its flag, in that order, so
// whoever sees the flag finds the text in place. It owns neither, so both must outlive the visit.
class SourceVisitor : public CefStringVisitor {
 public:
  explicit SourceVisitor(std::string* out, bool* done) : out_(out), done_(done) {}
  void Visit(const CefString& string) override {
    *out_ = string.ToString();
    *done_ = true;
  }

 private:
  std::string* const out_;
  bool* const done_;

  IMPLEMENT_REFCOUNTING(SourceVisitor);
};

}  // namespace

ManagedClient::ManagedClient(CefRefPtr<CefResourceManager> manager, FilterFactory filters)
    : manager_(manager), filters_(std::move(filters)) {}

CefRefPtr<CefBrowser> ManagedClient::Open(const std::string& url) {
  CefBrowserHost::CreateBrowser(CefWindowInfo(), this, url, CefBrowserSettings(), nullptr);
  // OnAfterCreated sets the browser while the loop runs. The condition is only that one is
  // present, so the client must not have opened a browser before. Null is returned if the wait
  // ends without one.
  RunMainLoopUntil([&] { return browser_ != nullptr; });
  return browser_;
}

// The count runs from the client's creation, not from this call: after one finished load, waiting
// for the next takes a count of 2.
bool ManagedClient::WaitForLoads(size_t count) {
  return RunMainLoopUntil([&] { return outcomes_.size() >= count; });
}

void ManagedClient::OnLoadEnd(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame, int status) {
  // Subframes are left out, so a page with iframes does not add outcomes for them.
  if (frame->IsMain())
    outcomes_.push_back(status);
}

void ManagedClient::OnLoadError(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame, ErrorCode code, const CefString&,
                                const CefString&) {
  // CEF's error codes are negative, so a failed load is easy to tell from an HTTP status in the
  // same list.
  if (frame->IsMain())
    outcomes_.push_back(code);
}

cef_return_value_t ManagedClient::OnBeforeResourceLoad(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                                       CefRefPtr<CefRequest> request,
                                                       CefRefPtr<CefRequestCallback> callback) {
  return manager_->OnBeforeResourceLoad(browser, frame, request, callback);
}

CefRefPtr<CefResourceHandler> ManagedClient::GetResourceHandler(CefRefPtr<CefBrowser> browser,
                                                                CefRefPtr<CefFrame> frame,
                                                                CefRefPtr<CefRequest> request) {
  return manager_->GetResourceHandler(browser, frame, request);
}

CefRefPtr<CefResponseFilter> ManagedClient::GetResourceResponseFilter(CefRefPtr<CefBrowser> browser,
                                                                      CefRefPtr<CefFrame> frame,
                                                                      CefRefPtr<CefRequest> request,
                                                                      CefRefPtr<CefResponse> response) {
  // An empty function is allowed, and null tells CEF to pass the response on unfiltered.
  return filters_ ? filters_(browser, frame, request, response) : nullptr;
}

std::string MainFrameSource(CefRefPtr<CefBrowser> browser) {
  std::string source;
  bool done = false;
  // CEF holds a reference to the visitor, so it needs no owner here. The string stays empty if the
  // wait ends before the visit.
  browser->GetMainFrame()->GetSource(new SourceVisitor(&source, &done));
  RunMainLoopUntil([&] { return done; });
  return source;
}

std::string MainFrameText(CefRefPtr<CefBrowser> browser) {
  std::string text;
  bool done = false;
  browser->GetMainFrame()->GetText(new SourceVisitor(&text, &done));
  RunMainLoopUntil([&] { return done; });
  return text;
}

}  // namespace test_support
