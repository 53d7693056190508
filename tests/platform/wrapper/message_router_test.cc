// Both sides of the message router, with a real renderer between them.
#include <gtest/gtest.h>

#include <thread>

#include "include/cef_app.h"
#include "include/wrapper/cef_message_router.h"
#include "platform/framework/ipc/protocol.h"
#include "platform/runloop/run_loop.h"
#include "tests/support/peer_browser.h"
#include "tests/support/renderer_peer.h"

namespace {

using test_support::PeerBrowser;
using test_support::PumpForConsole;
using test_support::PumpUntil;
using test_support::RendererPeer;

constexpr int kBrowser = 1;
// Low halves at or above 2^31, as the engine hands them out.
constexpr int64_t kMainFrame = 0x7fffffff80000001;
constexpr int64_t kChildFrame = 0x1ffffffff;
const char kLocalUrl[] = "http://127.0.0.1:55239/index.html";

// The renderer side, as a helper's render delegate sets it up.
class RouterApp : public CefApp, public CefRenderProcessHandler {
 public:
  CefRefPtr<CefRenderProcessHandler> GetRenderProcessHandler() override { return this; }
  void OnWebKitInitialized() override { router_ = CefMessageRouterRendererSide::Create(CefMessageRouterConfig()); }
  void OnContextCreated(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                        CefRefPtr<CefV8Context> context) override {
    router_->OnContextCreated(browser, frame, context);
  }
  void OnContextReleased(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                         CefRefPtr<CefV8Context> context) override {
    router_->OnContextReleased(browser, frame, context);
  }
  bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefProcessId source,
                                CefRefPtr<CefProcessMessage> message) override {
    return router_->OnProcessMessageReceived(browser, source, message);
  }

 private:
  CefRefPtr<CefMessageRouterRendererSide> router_;

  IMPLEMENT_REFCOUNTING(RouterApp);
};

// Claims the requests that start with its word and keeps their callbacks.
class RecordingHandler : public CefMessageRouterBrowserSide::Handler {
 public:
  explicit RecordingHandler(std::string word) : word_(std::move(word)) {}

  bool OnQuery(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame, int64_t query_id, const CefString& request,
               bool persistent, CefRefPtr<Callback> callback) override {
    const std::string text = request.ToString();
    if (text.compare(0, word_.size(), word_) != 0)
      return false;
    queries.push_back(text + (persistent ? " persistent" : ""));
    frame_ids.push_back(frame->GetIdentifier());
    query_ids.push_back(query_id);
    callbacks.push_back(callback);
    return true;
  }
  void OnQueryCanceled(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, int64_t query_id) override {
    canceled.push_back(query_id);
  }

  std::vector<std::string> queries;
  std::vector<int64_t> frame_ids;
  std::vector<int64_t> query_ids;
  std::vector<CefRefPtr<Callback>> callbacks;
  std::vector<int64_t> canceled;

 private:
  const std::string word_;
};

// A page script that logs every answer it gets as "<tag> ok <response>" or
// "<tag> fail <code> <message>".
std::string QueryScript(const std::string& tag, const std::string& request, bool persistent = false) {
  return "var id_" + tag + " = Printer({request: '" + request + "', persistent: " + (persistent ? "true" : "false") +
         ", onSuccess: function (r) { console.log('" + tag + " ok ' + r); }," +
         " onFailure: function (c, m) { console.log('" + tag + " fail ' + c + ' ' + m); }});" +
         "console.log('" + tag + " id ' + typeof id_" + tag + ");";
}

class MessageRouterTest : public testing::Test {
 protected:
  void SetUp() override {
    static const char* argv[] = {"tillora"};
    ASSERT_TRUE(CefInitialize(CefMainArgs(1, const_cast<char**>(argv)), CefSettings(), nullptr, nullptr));
    router_ = CefMessageRouterBrowserSide::Create(CefMessageRouterConfig());
    router_->AddHandler(&handler_, false);
    peer_ = RendererPeer::StartInProcess(new RouterApp());
    browser_ = new PeerBrowser(peer_.get(), kBrowser);
    test_support::ConnectRouter(*peer_, browser_, router_);
    peer_->Init();
    browser_->Create();
    Load(kMainFrame, 0, kLocalUrl, "<p>");
  }

  void TearDown() override {
    peer_.reset();
    CefShutdown();
  }

  void Load(int64_t frame, int64_t parent, const std::string& url, const std::string& html,
            const std::string& browser_url = std::string()) {
    const size_t loaded = peer_->Received(ipc::kDocumentLoaded).size();
    browser_->Load(frame, parent, url, html, browser_url);
    ASSERT_TRUE(PumpUntil([&] { return peer_->Received(ipc::kDocumentLoaded).size() > loaded; }));
  }

  void Run(const std::string& code, int64_t frame = kMainFrame) { peer_->ExecuteJavaScript(kBrowser, frame, code); }

  std::string Console(const std::string& prefix) { return PumpForConsole(*peer_, prefix); }

  // Lets every posted answer reach the page.
  void Settle() {
    for (int i = 0; i < 3; ++i) {
      platform::RunLoop::Main()->RunOnce(std::chrono::milliseconds(5));
      ASSERT_TRUE(peer_->Flush(kBrowser, kMainFrame));
    }
  }

  size_t ConsoleCount(const std::string& prefix) {
    size_t count = 0;
    for (const ipc::Message& message : peer_->Received(ipc::kConsoleMessage)) {
      if (test_support::DecodeConsole(message)->message.compare(0, prefix.size(), prefix) == 0)
        ++count;
    }
    return count;
  }

  RecordingHandler handler_{"Claim"};
  CefRefPtr<CefMessageRouterBrowserSide> router_;
  std::unique_ptr<RendererPeer> peer_;
  CefRefPtr<PeerBrowser> browser_;
};

TEST_F(MessageRouterTest, BadArgumentsThrowTheRoutersTextsAndSendNothing) {
  const std::pair<const char*, const char*> cases[] = {
      {"Printer()", "Invalid arguments; expecting a single object"},
      {"Printer('Claim')", "Invalid arguments; expecting a single object"},
      {"Printer(null)", "Invalid arguments; expecting a single object"},
      {"Printer({request: 'Claim'}, 2)", "Invalid arguments; expecting a single object"},
      {"Printer({})", "Invalid arguments; object member 'request' is required and must have type string"},
      {"Printer({request: 5})", "Invalid arguments; object member 'request' is required and must have type string"},
      {"Printer({request: 'Claim', onSuccess: 1})",
       "Invalid arguments; object member 'onSuccess' must have type function"},
      {"Printer({request: 'Claim', onFailure: 'f'})",
       "Invalid arguments; object member 'onFailure' must have type function"},
      {"Printer({request: 'Claim', persistent: 'yes'})",
       "Invalid arguments; object member 'persistent' must have type boolean"},
      {"PrinterCancel()", "Invalid arguments; expecting a single integer"},
      {"PrinterCancel('1')", "Invalid arguments; expecting a single integer"},
      {"PrinterCancel(1.5)", "Invalid arguments; expecting a single integer"},
  };
  for (const auto& [call, text] : cases)
    Run(std::string("try { ") + call + "; console.log('thrown none') } catch (e) { console.log('thrown ' + e.message) }");
  Settle();
  std::vector<std::string> thrown;
  for (const ipc::Message& message : peer_->Received(ipc::kConsoleMessage)) {
    const std::string text = test_support::DecodeConsole(message)->message;
    if (text.compare(0, 7, "thrown ") == 0)
      thrown.push_back(text.substr(7));
  }
  ASSERT_EQ(thrown.size(), std::size(cases));
  for (size_t i = 0; i < thrown.size(); ++i)
    EXPECT_EQ(thrown[i], cases[i].second) << cases[i].first;
  EXPECT_TRUE(peer_->Received(ipc::kProcessMessageToBrowser).empty());
  EXPECT_TRUE(handler_.queries.empty());
}

TEST_F(MessageRouterTest, TheFunctionsCannotBeReplacedDeletedOrListed) {
  Run("Printer = 1; PrinterCancel = 2; delete window.Printer; delete window.PrinterCancel;"
      "console.log('kept ' + typeof Printer + ' ' + typeof PrinterCancel + ' ' +"
      " Object.keys(window).indexOf('Printer') + ' ' + Object.keys(window).indexOf('PrinterCancel'));");
  EXPECT_EQ(Console("kept"), "kept function function -1 -1");
}

TEST_F(MessageRouterTest, AQueryTakesOnlyItsFirstAnswer) {
  Run(QueryScript("a", "Claim one"));
  EXPECT_EQ(Console("a id"), "a id number");
  ASSERT_TRUE(PumpUntil([&] { return handler_.callbacks.size() == 1; }));
  EXPECT_EQ(handler_.queries[0], "Claim one");
  EXPECT_EQ(handler_.frame_ids[0], kMainFrame);
  handler_.callbacks[0]->Success("first");
  handler_.callbacks[0]->Success("second");
  handler_.callbacks[0]->Failure(7, "late");
  EXPECT_EQ(Console("a ok"), "a ok first");
  Settle();
  EXPECT_EQ(ConsoleCount("a "), 2u);
  EXPECT_EQ(router_->GetPendingCount(nullptr, nullptr), 0);
}

TEST_F(MessageRouterTest, APersistentQueryTakesEverySuccessUntilItsFailure) {
  Run(QueryScript("p", "Claim more", true));
  ASSERT_TRUE(PumpUntil([&] { return handler_.callbacks.size() == 1; }));
  EXPECT_EQ(handler_.queries[0], "Claim more persistent");
  handler_.callbacks[0]->Success("1");
  handler_.callbacks[0]->Success("2");
  handler_.callbacks[0]->Failure(1001, "request json error");
  handler_.callbacks[0]->Success("3");
  EXPECT_EQ(Console("p fail"), "p fail 1001 request json error");
  Settle();
  std::vector<std::string> answers;
  for (const ipc::Message& message : peer_->Received(ipc::kConsoleMessage)) {
    const std::string text = test_support::DecodeConsole(message)->message;
    if (text.compare(0, 2, "p ") == 0 && text.compare(0, 4, "p id") != 0)
      answers.push_back(text);
  }
  EXPECT_EQ(answers, (std::vector<std::string>{"p ok 1", "p ok 2", "p fail 1001 request json error"}));
}

TEST_F(MessageRouterTest, AnswersFromAnotherThreadArriveInOrder) {
  Run(QueryScript("w", "Claim stream", true));
  ASSERT_TRUE(PumpUntil([&] { return handler_.callbacks.size() == 1; }));
  CefRefPtr<CefMessageRouterBrowserSide::Callback> callback = handler_.callbacks[0];
  std::thread worker([callback] {
    for (int i = 0; i < 50; ++i)
      callback->Success(std::to_string(i));
  });
  worker.join();
  EXPECT_EQ(Console("w ok 49"), "w ok 49");
  std::vector<std::string> answers;
  for (const ipc::Message& message : peer_->Received(ipc::kConsoleMessage)) {
    const std::string text = test_support::DecodeConsole(message)->message;
    if (text.compare(0, 5, "w ok ") == 0)
      answers.push_back(text.substr(5));
  }
  ASSERT_EQ(answers.size(), 50u);
  for (int i = 0; i < 50; ++i)
    EXPECT_EQ(answers[static_cast<size_t>(i)], std::to_string(i));
}

TEST_F(MessageRouterTest, UnclaimedQueriesFailAsCanceled) {
  Run(QueryScript("u", "nobody knows"));
  Run(QueryScript("e", ""));
  EXPECT_EQ(Console("u fail"), "u fail -1 The query has been canceled");
  EXPECT_EQ(Console("e fail"), "e fail -1 The query has been canceled");
  EXPECT_TRUE(handler_.queries.empty());
}

TEST_F(MessageRouterTest, HandlersAreOfferedQueriesInTheOrderAdded) {
  RecordingHandler later("Claim"), front("Claim");
  EXPECT_TRUE(router_->AddHandler(&later, false));
  EXPECT_FALSE(router_->AddHandler(&later, false));
  Run(QueryScript("o1", "Claim order"));
  ASSERT_TRUE(PumpUntil([&] { return handler_.queries.size() == 1; }));
  EXPECT_TRUE(later.queries.empty());
  EXPECT_TRUE(router_->AddHandler(&front, true));
  Run(QueryScript("o2", "Claim order"));
  ASSERT_TRUE(PumpUntil([&] { return front.queries.size() == 1; }));
  EXPECT_EQ(handler_.queries.size(), 1u);
  router_->RemoveHandler(&front);
  router_->RemoveHandler(&later);
}

TEST_F(MessageRouterTest, PrinterCancelEndsAPendingQueryAndDropsItsAnswer) {
  Run(QueryScript("c", "Claim cancel"));
  ASSERT_TRUE(PumpUntil([&] { return handler_.callbacks.size() == 1; }));
  Run("console.log('cancel ' + PrinterCancel(id_c) + ' ' + PrinterCancel(id_c) + ' ' + PrinterCancel(12345));");
  EXPECT_EQ(Console("cancel"), "cancel true false false");
  ASSERT_TRUE(PumpUntil([&] { return handler_.canceled.size() == 1; }));
  EXPECT_EQ(handler_.canceled[0], handler_.query_ids[0]);
  handler_.callbacks[0]->Success("too late");
  Settle();
  EXPECT_EQ(ConsoleCount("c ok"), 0u);
  EXPECT_EQ(router_->GetPendingCount(browser_, &handler_), 0);
}

TEST_F(MessageRouterTest, NavigationEndsTheQueriesOfTheFrameAndTheFramesInside) {
  Load(kChildFrame, kMainFrame, "http://127.0.0.1:55239/child.html", "<p>");
  Run(QueryScript("m", "Claim main"));
  Run(QueryScript("k", "Claim child"), kChildFrame);
  ASSERT_TRUE(PumpUntil([&] { return handler_.callbacks.size() == 2; }));
  EXPECT_EQ(handler_.frame_ids[1], kChildFrame);
  EXPECT_EQ(router_->GetPendingCount(browser_, nullptr), 2);
  router_->OnBeforeBrowse(browser_, browser_->GetFrame(kChildFrame));
  EXPECT_EQ(handler_.canceled, (std::vector<int64_t>{handler_.query_ids[1]}));
  router_->OnBeforeBrowse(browser_, browser_->GetMainFrame());
  EXPECT_EQ(handler_.canceled.size(), 2u);
  handler_.callbacks[0]->Success("late");
  Settle();
  EXPECT_EQ(ConsoleCount("m ok"), 0u);
}

TEST_F(MessageRouterTest, ReleasingTheContextEndsItsQueries) {
  Run(QueryScript("r", "Claim release"));
  ASSERT_TRUE(PumpUntil([&] { return handler_.callbacks.size() == 1; }));
  Load(kMainFrame, 0, "http://127.0.0.1:55239/next.html", "<p>");
  ASSERT_TRUE(PumpUntil([&] { return handler_.canceled.size() == 1; }));
  EXPECT_EQ(router_->GetPendingCount(nullptr, nullptr), 0);
}

TEST_F(MessageRouterTest, BrowserCloseAndRendererDeathEndQueriesAndDropLateAnswers) {
  Run(QueryScript("x", "Claim close"));
  Run(QueryScript("y", "Claim crash"));
  ASSERT_TRUE(PumpUntil([&] { return handler_.callbacks.size() == 2; }));
  router_->OnRenderProcessTerminated(browser_);
  EXPECT_EQ(handler_.canceled.size(), 2u);
  router_->OnBeforeClose(browser_);
  EXPECT_EQ(handler_.canceled.size(), 2u);
  handler_.callbacks[0]->Success("late");
  Settle();
  EXPECT_EQ(ConsoleCount("x ok"), 0u);
}

TEST_F(MessageRouterTest, RemovingAHandlerCancelsItsQueriesInThePage) {
  Run(QueryScript("h", "Claim removed"));
  ASSERT_TRUE(PumpUntil([&] { return handler_.callbacks.size() == 1; }));
  EXPECT_TRUE(router_->RemoveHandler(&handler_));
  EXPECT_FALSE(router_->RemoveHandler(&handler_));
  EXPECT_EQ(handler_.canceled.size(), 1u);
  EXPECT_EQ(Console("h fail"), "h fail -1 The query has been canceled");
  handler_.callbacks[0]->Success("late");
  Settle();
  EXPECT_EQ(ConsoleCount("h ok"), 0u);
}

TEST_F(MessageRouterTest, AnswersAfterTheRouterIsGoneAreDropped) {
  Run(QueryScript("g", "Claim gone"));
  ASSERT_TRUE(PumpUntil([&] { return handler_.callbacks.size() == 1; }));
  test_support::ConnectRouter(*peer_, browser_, CefMessageRouterBrowserSide::Create(CefMessageRouterConfig()));
  router_ = nullptr;
  std::thread([&] { handler_.callbacks[0]->Success("late"); }).join();
  Settle();
  EXPECT_EQ(ConsoleCount("g ok"), 0u);
}

TEST_F(MessageRouterTest, OnlyFramesOfTheLocalOriginsMayQuery) {
  struct Case {
    const char* renderer_url;
    const char* browser_url;
    bool allowed;
  } cases[] = {
      {"http://tests/page.html", "", true},
      {"http://127.0.0.1:55239/x", "", true},
      {"http://evil.example/", "", false},
      {"http://127.0.0.1:55240/", "", false},
      {"https://127.0.0.1:55239/", "", false},
      {"file:///tmp/a.html", "", false},
      // The renderer's own account of its address does not count.
      {"http://127.0.0.1:55239/", "http://evil.example/", false},
  };
  int64_t frame = kChildFrame;
  for (const Case& c : cases) {
    ++frame;
    Load(frame, kMainFrame, c.renderer_url, "<p>", c.browser_url);
    const size_t claimed = handler_.queries.size();
    const std::string tag = "o" + std::to_string(frame);
    Run(QueryScript(tag, "Claim origin"), frame);
    if (c.allowed)
      EXPECT_TRUE(PumpUntil([&] { return handler_.queries.size() == claimed + 1; })) << c.renderer_url;
    else
      EXPECT_EQ(Console(tag + " fail"), tag + " fail -1 The query has been canceled") << c.renderer_url;
  }
  Settle();
  EXPECT_EQ(handler_.queries.size(), 2u);
}

TEST_F(MessageRouterTest, MalformedRouterMessagesAreTakenAndIgnored) {
  const auto message = [](const std::string& name, std::function<void(CefRefPtr<CefListValue>)> fill) {
    CefRefPtr<CefProcessMessage> m = CefProcessMessage::Create(name);
    fill(m->GetArgumentList());
    return m;
  };
  EXPECT_TRUE(router_->OnProcessMessageReceived(browser_, PID_RENDERER, message("PrinterMsg", [](auto args) {
    args->SetString(0, "not a frame id");
  })));
  EXPECT_TRUE(router_->OnProcessMessageReceived(browser_, PID_RENDERER, message("PrinterCancelMsg", [](auto args) {
    args->SetBool(0, true);
  })));
  EXPECT_FALSE(router_->OnProcessMessageReceived(browser_, PID_RENDERER, message("Other", [](auto) {})));
  // The renderer side ignores answers it cannot read or did not ask for.
  peer_->SendProcessMessage(kBrowser, message("PrinterMsg", [](auto args) { args->SetInt(0, 1); }));
  peer_->SendProcessMessage(kBrowser, message("PrinterMsg", [](auto args) {
    args->SetInt(0, 1), args->SetInt(1, 999), args->SetBool(2, true), args->SetString(3, "stray");
  }));
  Settle();
  EXPECT_TRUE(handler_.queries.empty());
}

}  // namespace
