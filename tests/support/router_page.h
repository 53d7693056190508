// Real browsers whose pages run the helper's renderer, with the real
// browser-side message router and a recording handler, for page-to-handler
// tests. The test's thread is the UI thread; waits pump it.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "include/wrapper/cef_message_router.h"
#include "tests/support/engine_scope.h"
#include "tests/support/recording_client.h"

namespace test_support {

constexpr char kLocalUrl[] = "http://127.0.0.1:55239/index.html";

// Claims the requests that start with its word (all of them for an empty
// word) and keeps what it was given.
class RecordingQueryHandler : public CefMessageRouterBrowserSide::Handler {
 public:
  explicit RecordingQueryHandler(std::string word = std::string()) : word_(std::move(word)) {}

  bool OnQuery(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, int64_t query_id, const CefString& request,
               bool persistent, CefRefPtr<Callback> callback) override;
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

class RouterPage {
 public:
  // The handler claims the requests that start with `claim_word`.
  explicit RouterPage(const std::string& claim_word = std::string(), std::vector<const char*> switches = {});
  ~RouterPage();

  // Any thread. `html` is the page at `url` from now on; every other URL
  // is answered by the network.
  void Serve(const std::string& url, const std::string& html);
  // A browser on `url`, once its load has ended.
  CefRefPtr<CefBrowser> Open(const std::string& url = kLocalUrl);
  // Runs `code` in `frame` (the main frame when null).
  void Run(const std::string& code, CefRefPtr<CefFrame> frame = nullptr);
  // The first console text that starts with `prefix`, once there is one.
  std::string Console(const std::string& prefix);
  // The console texts so far that start with `prefix`.
  std::vector<std::string> ConsoleTexts(const std::string& prefix);
  // Lets every answer sent so far reach the page.
  bool Settle();
  // The page's sub-frame named `name`, once the browser knows of it.
  CefRefPtr<CefFrame> SubFrame(const std::string& name);

  EngineScope engine;
  RecordingQueryHandler handler;
  CefRefPtr<CefMessageRouterBrowserSide> router;
  CefRefPtr<RecordingClient> client = new RecordingClient();
  CefRefPtr<CefBrowser> browser;

 private:
  std::mutex mutex_;
  std::map<std::string, std::string> pages_;
};

}  // namespace test_support
