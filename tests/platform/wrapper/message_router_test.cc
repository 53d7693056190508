// Both sides of the message router, with real pages in a real web process
// between them (the helper's renderer side).
#include <gtest/gtest.h>

#include <thread>

#include "include/wrapper/cef_message_router.h"
#include "tests/support/router_page.h"
#include "tests/support/wait_until.h"

namespace {

using test_support::kLocalUrl;
using test_support::QueryScript;
using test_support::RecordingQueryHandler;
using test_support::RunMainLoopUntil;

class MessageRouterTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(h_.engine.initialized());
    ASSERT_TRUE(h_.Open());
  }

  test_support::RouterPage h_{"Claim"};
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
    h_.Run(std::string("try { ") + call +
           "; console.log('thrown none') } catch (e) { console.log('thrown ' + e.message) }");
  ASSERT_TRUE(h_.Settle());
  const std::vector<std::string> thrown = h_.ConsoleTexts("thrown ");
  ASSERT_EQ(thrown.size(), std::size(cases));
  for (size_t i = 0; i < thrown.size(); ++i)
    EXPECT_EQ(thrown[i], std::string("thrown ") + cases[i].second) << cases[i].first;
  EXPECT_TRUE(h_.handler.queries.empty());
}

TEST_F(MessageRouterTest, TheFunctionsCannotBeReplacedDeletedOrListed) {
  h_.Run(
      "Printer = 1; PrinterCancel = 2; delete window.Printer; delete window.PrinterCancel;"
      "console.log('kept ' + typeof Printer + ' ' + typeof PrinterCancel + ' ' +"
      " Object.keys(window).indexOf('Printer') + ' ' + Object.keys(window).indexOf('PrinterCancel'));");
  EXPECT_EQ(h_.Console("kept"), "kept function function -1 -1");
}

TEST_F(MessageRouterTest, AQueryTakesOnlyItsFirstAnswer) {
  h_.Run(QueryScript("a", "Claim one"));
  EXPECT_EQ(h_.Console("id a"), "id a number");
  ASSERT_TRUE(RunMainLoopUntil([&] { return h_.handler.callbacks.size() == 1; }));
  EXPECT_EQ(h_.handler.queries[0], "Claim one");
  EXPECT_EQ(h_.handler.frame_ids[0], h_.browser->GetMainFrame()->GetIdentifier());
  h_.handler.callbacks[0]->Success("first");
  h_.handler.callbacks[0]->Success("second");
  h_.handler.callbacks[0]->Failure(7, "late");
  EXPECT_EQ(h_.Console("a ok"), "a ok first");
  ASSERT_TRUE(h_.Settle());
  EXPECT_EQ(h_.ConsoleTexts("a "), std::vector<std::string>{"a ok first"});
  EXPECT_EQ(h_.router->GetPendingCount(nullptr, nullptr), 0);
}

TEST_F(MessageRouterTest, APersistentQueryTakesEverySuccessUntilItsFailure) {
  h_.Run(QueryScript("p", "Claim more", true));
  ASSERT_TRUE(RunMainLoopUntil([&] { return h_.handler.callbacks.size() == 1; }));
  EXPECT_EQ(h_.handler.queries[0], "Claim more persistent");
  h_.handler.callbacks[0]->Success("1");
  h_.handler.callbacks[0]->Success("2");
  h_.handler.callbacks[0]->Failure(1001, "request json error");
  h_.handler.callbacks[0]->Success("3");
  EXPECT_EQ(h_.Console("p fail"), "p fail 1001 request json error");
  ASSERT_TRUE(h_.Settle());
  EXPECT_EQ(h_.ConsoleTexts("p "), (std::vector<std::string>{"p ok 1", "p ok 2", "p fail 1001 request json error"}));
}

TEST_F(MessageRouterTest, AnswersFromAnotherThreadArriveInOrder) {
  h_.Run(QueryScript("w", "Claim stream", true));
  ASSERT_TRUE(RunMainLoopUntil([&] { return h_.handler.callbacks.size() == 1; }));
  CefRefPtr<CefMessageRouterBrowserSide::Callback> callback = h_.handler.callbacks[0];
  std::thread worker([callback] {
    for (int i = 0; i < 50; ++i)
      callback->Success(std::to_string(i));
  });
  worker.join();
  EXPECT_EQ(h_.Console("w ok 49"), "w ok 49");
  const std::vector<std::string> answers = h_.ConsoleTexts("w ok ");
  ASSERT_EQ(answers.size(), 50u);
  for (int i = 0; i < 50; ++i)
    EXPECT_EQ(answers[static_cast<size_t>(i)], "w ok " + std::to_string(i));
}

TEST_F(MessageRouterTest, UnclaimedQueriesFailAsCanceled) {
  h_.Run(QueryScript("u", "nobody knows"));
  h_.Run(QueryScript("e", ""));
  EXPECT_EQ(h_.Console("u fail"), "u fail -1 The query has been canceled");
  EXPECT_EQ(h_.Console("e fail"), "e fail -1 The query has been canceled");
  EXPECT_TRUE(h_.handler.queries.empty());
}

TEST_F(MessageRouterTest, HandlersAreOfferedQueriesInTheOrderAdded) {
  RecordingQueryHandler later("Claim"), front("Claim");
  EXPECT_TRUE(h_.router->AddHandler(&later, false));
  EXPECT_FALSE(h_.router->AddHandler(&later, false));
  h_.Run(QueryScript("o1", "Claim order"));
  ASSERT_TRUE(RunMainLoopUntil([&] { return h_.handler.queries.size() == 1; }));
  EXPECT_TRUE(later.queries.empty());
  EXPECT_TRUE(h_.router->AddHandler(&front, true));
  h_.Run(QueryScript("o2", "Claim order"));
  ASSERT_TRUE(RunMainLoopUntil([&] { return front.queries.size() == 1; }));
  EXPECT_EQ(h_.handler.queries.size(), 1u);
  h_.router->RemoveHandler(&front);
  h_.router->RemoveHandler(&later);
}

TEST_F(MessageRouterTest, PrinterCancelEndsAPendingQueryAndDropsItsAnswer) {
  h_.Run(QueryScript("c", "Claim cancel"));
  ASSERT_TRUE(RunMainLoopUntil([&] { return h_.handler.callbacks.size() == 1; }));
  h_.Run("console.log('cancel ' + PrinterCancel(id_c) + ' ' + PrinterCancel(id_c) + ' ' + PrinterCancel(12345));");
  EXPECT_EQ(h_.Console("cancel"), "cancel true false false");
  ASSERT_TRUE(RunMainLoopUntil([&] { return h_.handler.canceled.size() == 1; }));
  EXPECT_EQ(h_.handler.canceled[0], h_.handler.query_ids[0]);
  h_.handler.callbacks[0]->Success("too late");
  ASSERT_TRUE(h_.Settle());
  EXPECT_EQ(h_.ConsoleTexts("c ok").size(), 0u);
  EXPECT_EQ(h_.router->GetPendingCount(h_.browser, &h_.handler), 0);
}

TEST_F(MessageRouterTest, NavigationEndsTheQueriesOfTheFrameAndTheFramesInside) {
  h_.Serve("http://127.0.0.1:55239/child.html", "<p>child</p>");
  h_.Run("var f = document.createElement('iframe'); f.name = 'kid'; f.src = 'child.html';"
         "document.body.appendChild(f);");
  CefRefPtr<CefFrame> child = h_.SubFrame("kid");
  ASSERT_TRUE(child);
  ASSERT_TRUE(RunMainLoopUntil([&] { return child->GetURL() == "http://127.0.0.1:55239/child.html"; }));
  h_.Run(QueryScript("m", "Claim main"));
  h_.Run(QueryScript("k", "Claim child"), child);
  ASSERT_TRUE(RunMainLoopUntil([&] { return h_.handler.callbacks.size() == 2; }));
  const size_t in_child = h_.handler.frame_ids[0] == child->GetIdentifier() ? 0 : 1;
  EXPECT_EQ(h_.handler.frame_ids[in_child], child->GetIdentifier());
  EXPECT_EQ(h_.router->GetPendingCount(h_.browser, nullptr), 2);
  h_.router->OnBeforeBrowse(h_.browser, child);
  EXPECT_EQ(h_.handler.canceled, (std::vector<int64_t>{h_.handler.query_ids[in_child]}));
  h_.router->OnBeforeBrowse(h_.browser, h_.browser->GetMainFrame());
  EXPECT_EQ(h_.handler.canceled.size(), 2u);
  h_.handler.callbacks[1 - in_child]->Success("late");
  ASSERT_TRUE(h_.Settle());
  EXPECT_EQ(h_.ConsoleTexts("m ok").size(), 0u);
}

TEST_F(MessageRouterTest, ANewDocumentEndsTheQueriesOfTheOldOne) {
  h_.Run(QueryScript("r", "Claim release"));
  ASSERT_TRUE(RunMainLoopUntil([&] { return h_.handler.callbacks.size() == 1; }));
  h_.Serve("http://127.0.0.1:55239/next.html", "<p>next</p>");
  h_.browser->GetMainFrame()->LoadURL("http://127.0.0.1:55239/next.html");
  ASSERT_TRUE(RunMainLoopUntil([&] { return h_.handler.canceled.size() == 1; }));
  EXPECT_EQ(h_.router->GetPendingCount(nullptr, nullptr), 0);
  // The new document may query in its turn.
  ASSERT_TRUE(h_.client->WaitFor("main end 200"));
  h_.Run(QueryScript("n", "Claim from the next document"));
  EXPECT_TRUE(RunMainLoopUntil([&] { return h_.handler.queries.size() == 2; }));
}

TEST_F(MessageRouterTest, BrowserCloseAndRendererDeathEndQueriesAndDropLateAnswers) {
  h_.Run(QueryScript("x", "Claim close"));
  h_.Run(QueryScript("y", "Claim crash"));
  ASSERT_TRUE(RunMainLoopUntil([&] { return h_.handler.callbacks.size() == 2; }));
  h_.router->OnRenderProcessTerminated(h_.browser);
  EXPECT_EQ(h_.handler.canceled.size(), 2u);
  h_.router->OnBeforeClose(h_.browser);
  EXPECT_EQ(h_.handler.canceled.size(), 2u);
  h_.handler.callbacks[0]->Success("late");
  ASSERT_TRUE(h_.Settle());
  EXPECT_EQ(h_.ConsoleTexts("x ok").size(), 0u);
}

TEST_F(MessageRouterTest, RemovingAHandlerCancelsItsQueriesInThePage) {
  h_.Run(QueryScript("h", "Claim removed"));
  ASSERT_TRUE(RunMainLoopUntil([&] { return h_.handler.callbacks.size() == 1; }));
  EXPECT_TRUE(h_.router->RemoveHandler(&h_.handler));
  EXPECT_FALSE(h_.router->RemoveHandler(&h_.handler));
  EXPECT_EQ(h_.handler.canceled.size(), 1u);
  EXPECT_EQ(h_.Console("h fail"), "h fail -1 The query has been canceled");
  h_.handler.callbacks[0]->Success("late");
  ASSERT_TRUE(h_.Settle());
  EXPECT_EQ(h_.ConsoleTexts("h ok").size(), 0u);
}

TEST_F(MessageRouterTest, AnswersAfterTheRouterIsGoneAreDropped) {
  h_.Run(QueryScript("g", "Claim gone"));
  ASSERT_TRUE(RunMainLoopUntil([&] { return h_.handler.callbacks.size() == 1; }));
  h_.router->RemoveHandler(&h_.handler);
  h_.client->router = CefMessageRouterBrowserSide::Create(CefMessageRouterConfig());
  h_.router = nullptr;
  std::thread([&] { h_.handler.callbacks[0]->Success("late"); }).join();
  ASSERT_TRUE(h_.Settle());
  EXPECT_EQ(h_.ConsoleTexts("g ok").size(), 0u);
}

TEST_F(MessageRouterTest, OnlyFramesOfTheLocalOriginsMayQuery) {
  struct Case {
    const char* url;
    bool allowed;
  } cases[] = {
      {"http://tests/page.html", true},
      {"http://127.0.0.1:55239/x", true},
      {"http://evil.example/", false},
      {"http://127.0.0.1:55240/", false},
      {"http://localhost:55239/", false},
  };
  int index = 0;
  for (const Case& c : cases) {
    const std::string name = "f" + std::to_string(++index);
    h_.Serve(c.url, "<p>" + name + "</p>");
    h_.Run("var f = document.createElement('iframe'); f.name = '" + name + "'; f.src = '" + c.url +
           "'; document.body.appendChild(f);");
    CefRefPtr<CefFrame> frame = h_.SubFrame(name);
    ASSERT_TRUE(frame) << c.url;
    ASSERT_TRUE(RunMainLoopUntil([&] { return frame->GetURL() == c.url; })) << c.url;
    const size_t claimed = h_.handler.queries.size();
    h_.Run(QueryScript(name, "Claim origin"), frame);
    if (c.allowed)
      EXPECT_TRUE(RunMainLoopUntil([&] { return h_.handler.queries.size() == claimed + 1; })) << c.url;
    else
      EXPECT_EQ(h_.Console(name + " fail"), name + " fail -1 The query has been canceled") << c.url;
  }
  ASSERT_TRUE(h_.Settle());
  EXPECT_EQ(h_.handler.queries.size(), 2u);
}

TEST_F(MessageRouterTest, MalformedRouterMessagesAreTakenAndIgnored) {
  const auto message = [](const std::string& name, std::function<void(CefRefPtr<CefListValue>)> fill) {
    CefRefPtr<CefProcessMessage> m = CefProcessMessage::Create(name);
    fill(m->GetArgumentList());
    return m;
  };
  EXPECT_TRUE(h_.router->OnProcessMessageReceived(
      h_.browser, PID_RENDERER, message("PrinterMsg", [](auto args) { args->SetString(0, "not a frame id"); })));
  EXPECT_TRUE(h_.router->OnProcessMessageReceived(
      h_.browser, PID_RENDERER, message("PrinterCancelMsg", [](auto args) { args->SetBool(0, true); })));
  EXPECT_FALSE(h_.router->OnProcessMessageReceived(h_.browser, PID_RENDERER, message("Other", [](auto) {})));
  // The renderer side ignores answers it cannot read or did not ask for,
  // and the page goes on.
  h_.browser->SendProcessMessage(PID_RENDERER, message("PrinterMsg", [](auto args) { args->SetInt(0, 1); }));
  h_.browser->SendProcessMessage(PID_RENDERER, message("PrinterMsg", [](auto args) {
                                   args->SetInt(0, 1), args->SetInt(1, 999), args->SetBool(2, true),
                                       args->SetString(3, "stray");
                                 }));
  ASSERT_TRUE(h_.Settle());
  h_.Run(QueryScript("after", "Claim after"));
  EXPECT_TRUE(RunMainLoopUntil([&] { return h_.handler.queries.size() == 1; }));
}

}  // namespace
