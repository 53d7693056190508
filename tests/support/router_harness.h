// A browser process for one renderer with the real browser-side message
// router and a recording handler, for page-to-handler tests. The test's
// thread is the UI thread; waits pump it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "include/wrapper/cef_message_router.h"
#include "tests/support/peer_browser.h"
#include "tests/support/renderer_peer.h"

namespace test_support {

constexpr int kRouterBrowser = 1;
// Low halves at or above 2^31, as the engine hands them out.
constexpr int64_t kRouterMainFrame = 0x7fffffff80000001;
constexpr int64_t kRouterChildFrame = 0x1ffffffff;
constexpr char kLocalUrl[] = "http://127.0.0.1:55239/index.html";

// Claims the requests that start with its word (all of them for an empty
// word) and keeps what it was given.
class RecordingQueryHandler : public CefMessageRouterBrowserSide::Handler {
 public:
  explicit RecordingQueryHandler(std::string word = std::string()) : word_(std::move(word)) {}

  bool OnQuery(CefRefPtr<CefBrowser> browser,
               CefRefPtr<CefFrame> frame,
               int64_t query_id,
               const CefString& request,
               bool persistent,
               CefRefPtr<Callback> callback) override;
  void OnQueryCanceled(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, int64_t query_id) override;

  // Each request, with " persistent" after the persistent ones.
  std::vector<std::string> queries;
  std::vector<int64_t> frame_ids;
  std::vector<int64_t> query_ids;
  std::vector<CefRefPtr<Callback>> callbacks;
  std::vector<int64_t> canceled;

 private:
  const std::string word_;
};

// A page script that queries and logs every answer as "<tag> ok <response>"
// or "<tag> fail <code> <message>"; the request id goes into id_<tag>, its
// type is logged as "id <tag> <type>".
std::string QueryScript(const std::string& tag, const std::string& request, bool persistent = false);

class RouterHarness {
 public:
  // Starts the framework with this thread as its UI thread; the handler
  // claims the requests that start with `claim_word`.
  explicit RouterHarness(const std::string& claim_word = std::string());
  ~RouterHarness();

  // Connects to the renderer, initializes it and creates the browser.
  void Start(std::unique_ptr<RendererPeer> peer);
  // Commits a document and waits until its scripts have run.
  bool Load(int64_t frame,
            int64_t parent,
            const std::string& url,
            const std::string& html,
            const std::string& browser_url = std::string());
  void Run(const std::string& code, int64_t frame = kRouterMainFrame);
  std::string Console(const std::string& prefix);
  // The console messages seen so far that start with `prefix`.
  std::vector<std::string> ConsoleTexts(const std::string& prefix);
  // Lets every posted answer reach the page.
  bool Settle();

  CefRefPtr<CefMessageRouterBrowserSide> router;
  RecordingQueryHandler handler;
  std::unique_ptr<RendererPeer> peer;
  CefRefPtr<PeerBrowser> browser;
};

}  // namespace test_support
