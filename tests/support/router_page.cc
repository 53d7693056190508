/*
 * Tests page queries in a real engine instead of against a hand-driven renderer. The client passes
 * requests to a lookup in pages_, so a test can serve its own HTML, and it holds the router that
 * leads to the recording handler. Open must come before Run, Settle and SubFrame, which work on
 * the opened page. Console output is read back from the client's recorded events.
 */
#include "tests/support/router_page.h"

#include "tests/support/string_resource_handler.h"
#include "tests/support/wait_until.h"

namespace test_support {
namespace {

// A console event's text, without the line after its last colon.
std::string ConsoleText(const std::string& event) {
  // Skips the 8 characters of "console ", which the caller has checked for. "console a:b:3"
  // becomes "a:b:3" and then "a:b", so colons in the text itself survive.
  const std::string text = event.substr(8);
  return text.substr(0, text.rfind(':'));
}

}  // namespace

bool RecordingQueryHandler::OnQuery(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame, int64_t query_id,
                                    const CefString& request, bool persistent, CefRefPtr<Callback> callback) {
  const std::string text = request.ToString();
  // An empty word compares equal to the empty start of any request, so it claims them all.
  if (text.compare(0, word_.size(), word_) != 0)
    return false;
  queries.push_back(text + (persistent ? " persistent" : ""));
  frame_ids.push_back(frame->GetIdentifier());
  query_ids.push_back(query_id);
  // Keeping the callback lets the test answer later, or several times for a persistent query.
  callbacks.push_back(callback);
  return true;
}

void RecordingQueryHandler::OnQueryCanceled(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, int64_t query_id) {
  canceled.push_back(query_id);
}

std::string QueryScript(const std::string& tag, const std::string& request, bool persistent) {
  // The id is logged after Printer returns, by a separate statement; `tag` and `request` go in
  // without escaping.
  return "var id_" + tag + " = Printer({request: '" + request + "', persistent: " + (persistent ? "true" : "false") +
         ", onSuccess: function (r) { console.log('" + tag + " ok ' + r); }," +
         " onFailure: function (c, m) { console.log('" + tag + " fail ' + c + ' ' + m); }});" + "console.log('id " +
         tag + " ' + typeof id_" + tag + ");";
}

RouterPage::RouterPage(const std::string& claim_word, std::vector<const char*> switches)
    : engine(std::move(switches)), handler(claim_word) {
  router = CefMessageRouterBrowserSide::Create(CefMessageRouterConfig());
  router->AddHandler(&handler, false);
  client->router = router;
  client->resources = [this](CefRefPtr<CefRequest> request) -> CefRefPtr<CefResourceHandler> {
    // Requests may be looked up on another thread than the one that calls Serve or Open.
    std::lock_guard<std::mutex> lock(mutex_);
    const auto page = pages_.find(request->GetURL().ToString());
    // Null leaves the request to the network. The URL must match exactly, and each request gets a
    // handler of its own.
    return page == pages_.end() ? nullptr : new StringResourceHandler(page->second);
  };
}

RouterPage::~RouterPage() {
  if (router)
    router->RemoveHandler(&handler);
}

void RouterPage::Serve(const std::string& url, const std::string& html) {
  std::lock_guard<std::mutex> lock(mutex_);
  pages_[url] = html;
}

CefRefPtr<CefBrowser> RouterPage::Open(const std::string& url) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Gives a URL without a page a small default one, but keeps what Serve has set. The lock ends
    // before the load, whose request lookup needs it.
    if (!pages_.count(url))
      pages_[url] = "<p>page</p>";
  }
  browser = client->Open(url);
  client->WaitFor("idle");
  return browser;
}

// With a null `frame`, Open must have set `browser` before.
void RouterPage::Run(const std::string& code, CefRefPtr<CefFrame> frame) {
  (frame ? frame : browser->GetMainFrame())->ExecuteJavaScript(code, "", 0);
}

std::vector<std::string> RouterPage::ConsoleTexts(const std::string& prefix) {
  std::vector<std::string> texts;
  for (const std::string& event : client->events) {
    if (event.compare(0, 8, "console ") == 0 && ConsoleText(event).compare(0, prefix.size(), prefix) == 0)
      texts.push_back(ConsoleText(event));
  }
  return texts;
}

std::string RouterPage::Console(const std::string& prefix) {
  // Returned when no matching text comes within ten seconds, so a failed comparison shows it
  // plainly.
  std::string text = "<none>";
  RunMainLoopUntil([&] {
    const std::vector<std::string> texts = ConsoleTexts(prefix);
    if (!texts.empty())
      text = texts.front();
    return !texts.empty();
  }, std::chrono::seconds(10));
  return text;
}

// The evaluation is a round trip through the page, so its result comes back after what was sent
// earlier.
bool RouterPage::Settle() { return client->Evaluate("'settled'") == "settled"; }

CefRefPtr<CefFrame> RouterPage::SubFrame(const std::string& name) {
  CefRefPtr<CefFrame> found;
  RunMainLoopUntil([&] {
    // Asks anew on each try, since frames come and go while the loop runs; an id may have lost its
    // frame by the time of GetFrame, hence the null check. When the wait runs out the result is
    // null.
    std::vector<int64_t> ids;
    browser->GetFrameIdentifiers(ids);
    for (int64_t id : ids) {
      CefRefPtr<CefFrame> frame = browser->GetFrame(id);
      if (frame && !frame->IsMain() && frame->GetName() == name)
        found = frame;
    }
    return found != nullptr;
  });
  return found;
}

}  // namespace test_support
