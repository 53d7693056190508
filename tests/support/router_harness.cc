/*
 * Runs page queries against the real router with a RendererPeer driving the renderer and a
 * PeerBrowser standing in for the browser. The constructor starts the framework and registers the
 * handler; Start, Load and Run follow in that order. Queries made through Printer reach the
 * recording handler, which keeps their callbacks for the test to answer, and the answers show up
 * as console messages in the peer's record.
 */
#include "tests/support/router_harness.h"

#include "include/cef_app.h"
#include "platform/framework/ipc/protocol.h"
#include "platform/runloop/run_loop.h"
#include "tests/support/wait_until.h"

namespace test_support {

bool RecordingQueryHandler::OnQuery(CefRefPtr<CefBrowser>,
                                    CefRefPtr<CefFrame> frame,
                                    int64_t query_id,
                                    const CefString& request,
                                    bool persistent,
                                    CefRefPtr<Callback> callback) {
  const std::string text = request.ToString();
  // A prefix test: the word "ab" claims "abc" but not "a". Returning false leaves the request to
  // the router.
  if (text.compare(0, word_.size(), word_) != 0)
    return false;
  // The four lists grow together, so one index means the same query in each; a cancellation does
  // not shrink them.
  queries.push_back(text + (persistent ? " persistent" : ""));
  frame_ids.push_back(frame->GetIdentifier());
  query_ids.push_back(query_id);
  callbacks.push_back(callback);
  return true;
}

void RecordingQueryHandler::OnQueryCanceled(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, int64_t query_id) {
  canceled.push_back(query_id);
}

std::string QueryScript(const std::string& tag, const std::string& request, bool persistent) {
  // Both strings are pasted in unescaped: `tag` must fit into a JavaScript identifier, and
  // `request` must hold no single quote.
  return "var id_" + tag + " = Printer({request: '" + request + "', persistent: " + (persistent ? "true" : "false") +
         ", onSuccess: function (r) { console.log('" + tag + " ok ' + r); }," +
         " onFailure: function (c, m) { console.log('" + tag + " fail ' + c + ' ' + m); }});" + "console.log('id " +
         tag + " ' + typeof id_" + tag + ");";
}

RouterHarness::RouterHarness(const std::string& claim_word) : handler(claim_word) {
  static const char* argv[] = {"tillora"};
  CefInitialize(CefMainArgs(1, const_cast<char**>(argv)), CefSettings(), nullptr, nullptr);
  router = CefMessageRouterBrowserSide::Create(CefMessageRouterConfig());
  router->AddHandler(&handler, false);
}

RouterHarness::~RouterHarness() {
  // Ends the renderer first, so that none of its messages arrive during the shutdown.
  peer.reset();
  CefShutdown();
}

void RouterHarness::Start(std::unique_ptr<RendererPeer> renderer) {
  // Must not be null, which is what StartHelper returns when it fails.
  peer = std::move(renderer);
  browser = new PeerBrowser(peer.get(), kRouterBrowser);
  ConnectRouter(*peer, browser, router);
  peer->Init();
  browser->Create();
}

bool RouterHarness::Load(int64_t frame,
                         int64_t parent,
                         const std::string& url,
                         const std::string& html,
                         const std::string& browser_url) {
  // Counted before the load: for a second document this is 1 and the wait ends at 2. Without it
  // the first document's message would end the wait at once.
  const size_t loaded = peer->Received(ipc::kDocumentLoaded).size();
  browser->Load(frame, parent, url, html, browser_url);
  return RunMainLoopUntil([&] { return peer->Received(ipc::kDocumentLoaded).size() > loaded; });
}

void RouterHarness::Run(const std::string& code, int64_t frame) {
  peer->ExecuteJavaScript(kRouterBrowser, frame, code);
}

std::string RouterHarness::Console(const std::string& prefix) { return PumpForConsole(*peer, prefix); }

std::vector<std::string> RouterHarness::ConsoleTexts(const std::string& prefix) {
  std::vector<std::string> texts;
  for (const ipc::Message& message : peer->Received(ipc::kConsoleMessage)) {
    const std::string text = DecodeConsole(message)->message;
    if (text.compare(0, prefix.size(), prefix) == 0)
      texts.push_back(text);
  }
  return texts;
}

bool RouterHarness::Settle() {
  for (int i = 0; i < 3; ++i) {
    // Posted work sends its answers here, then Flush blocks this thread until the page has handled
    // them. A query the page makes in response is left to the next round.
    platform::RunLoop::Main()->RunOnce(std::chrono::milliseconds(5));
    if (!peer->Flush(kRouterBrowser, kRouterMainFrame))
      return false;
  }
  return true;
}

}  // namespace test_support
