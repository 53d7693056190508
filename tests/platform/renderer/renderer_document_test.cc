// A renderer's documents, driven through its socket as the browser process
// drives it: scripts, frames, page events and the render-process handler.
#include <gtest/gtest.h>

#include "platform/framework/ipc/protocol.h"
#include "platform/framework/ipc/value_serialization.h"
#include "tests/platform/renderer/renderer_test.h"
#include "tests/support/renderer_peer.h"

namespace {

using test_support::RecordingRenderApp;
using test_support::RendererPeer;

// Adds a helper for the messages in which a frame asks the browser for something: a navigation, a
// popup or the document of a child frame.
class RendererDocumentTest : public test_support::RendererTest {
 protected:
  test_support::FrameRequest Request(uint32_t kind) {
    std::optional<ipc::Message> message = peer_->WaitFor(kind);
    std::optional<test_support::FrameRequest> request =
        message ? test_support::DecodeFrameRequest(*message) : std::nullopt;
    return request.value_or(test_support::FrameRequest{0, "<none>", "<none>"});
  }
};

TEST_F(RendererDocumentTest, ScriptsRunInDocumentOrderWithExternalOnesFetched) {
  // Served before Load, because the scripts are fetched while the document is being run. The page
  // lies under /app/, so "lib.js" leads here, while "/shared.js" starts from the root of the host.
  peer_->ServeResource("http://127.0.0.1:55239/app/lib.js", 200, "order.push('external');");
  peer_->ServeResource("http://127.0.0.1:55239/shared.js", 200, "order.push('absolute path');");
  Load(R"(<html><head><script>var order = ['inline'];</script>
      <script src="lib.js"></script><script src="missing.js"></script>
      <script type="text/template">order.push('template');</script>
      <!-- <script>order.push('comment');</script> -->
      <SCRIPT src="/shared.js"></SCRIPT></head>
      <body><script>console.log('order ' + order.join(','));</script></body></html>)");
  // The missing script adds nothing but does not stop the ones after it, and neither the template
  // nor the commented-out script runs.
  EXPECT_EQ(Console("order"), "order inline,external,absolute path");
}

TEST_F(RendererDocumentTest, ConsoleMessagesCarryLevelSourceAndLine) {
  Load("<script>\nconsole.log('a', 1, {}, null);\nconsole.warn('w');\nconsole.error('e');\n</script>");
  struct Case {
    const char* text;
    int level;
    int line;
  } cases[] = {
      {"a 1 [object Object] null", LOGSEVERITY_INFO, 2}, {"w", LOGSEVERITY_WARNING, 3}, {"e", LOGSEVERITY_ERROR, 4}};
  for (const Case& c : cases) {
    // Picks the message by its text, so each case finds its own whatever else was logged.
    std::optional<ipc::Message> message = peer_->WaitFor(
        ipc::kConsoleMessage, [&](const ipc::Message& m) { return test_support::DecodeConsole(m)->message == c.text; });
    ASSERT_TRUE(message) << c.text;
    const test_support::ConsoleMessage console = *test_support::DecodeConsole(*message);
    EXPECT_EQ(console.level, c.level) << c.text;
    EXPECT_EQ(console.source, kUrl) << c.text;
    EXPECT_EQ(console.line, c.line) << c.text;
  }
}

TEST_F(RendererDocumentTest, TitleOfTheMainFrameReachesTheBrowser) {
  Load(
      "<title>  Till &amp;\n ora </title><script>console.log('title ' + document.title);"
      "document.title = 'Changed';</script>");
  // Space at both ends is removed and the line break with its blank becomes one space, so the
  // script sees the cleaned title.
  EXPECT_EQ(Console("title"), "title Till & ora");
  std::vector<ipc::Message> titles = peer_->Received(ipc::kTitleChanged);
  // One message for the title in the markup and one for the title the script sets.
  ASSERT_EQ(titles.size(), 2u);
  ipc::MessageReader reader(titles[1]);
  int32_t browser_id;
  std::string title;
  // Fields come out in the order they were written, and && keeps the reads in that order and stops
  // at the first failure.
  ASSERT_TRUE(reader.Int32(browser_id) && reader.String(title));
  EXPECT_EQ(title, "Changed");
}

TEST_F(RendererDocumentTest, DialogsWaitForTheBrowsersAnswer) {
  // The script stands still inside each dialog call until an answer comes, so the answers are
  // arranged before the page is loaded.
  peer_->AnswerDialogs(true, "typed");
  Load(
      "<script>console.log('dialogs ' + alert('hi') + ' ' + confirm('sure?') + ' ' + prompt('name', 'x'));"
      "</script>");
  // One answer serves all three: alert has no result, confirm takes the yes, and prompt takes the
  // text.
  EXPECT_EQ(Console("dialogs"), "dialogs undefined true typed");
  std::vector<ipc::Message> dialogs = peer_->Received(ipc::kRunDialog);
  ASSERT_EQ(dialogs.size(), 3u);
  // The dialogs arrive in the order they were called, so index 2 is the prompt.
  ipc::MessageReader reader(dialogs[2]);
  int32_t request_id, browser_id, type;
  int64_t frame_id;
  std::string message, default_text, origin;
  ASSERT_TRUE(reader.Int32(request_id) && reader.Int32(browser_id) && reader.Int64(frame_id) && reader.Int32(type) &&
              reader.String(message) && reader.String(default_text) && reader.String(origin));
  EXPECT_EQ(frame_id, kMainFrame);
  EXPECT_EQ(type, JSDIALOGTYPE_PROMPT);
  EXPECT_EQ(message, "name");
  EXPECT_EQ(default_text, "x");
  // Only scheme, host and port are sent, without the path of the page.
  EXPECT_EQ(origin, "http://127.0.0.1:55239");
}

TEST_F(RendererDocumentTest, CancelledDialogsGiveFalseAndNull) {
  // The text that comes with a refusal must not reach the script: prompt gives null, not
  // "ignored".
  peer_->AnswerDialogs(false, "ignored");
  Load("<script>console.log('dialogs ' + confirm('sure?') + ' ' + prompt('name', 'x'));</script>");
  EXPECT_EQ(Console("dialogs"), "dialogs false null");
}

TEST_F(RendererDocumentTest, LocationReadsAndNavigatesWithResolvedAddresses) {
  Load(
      "<script>console.log('href ' + location.href + ' ' + window.location);"
      "location.href = 'next.html?a=1';</script>");
  EXPECT_EQ(Console("href"), std::string("href ") + kUrl + " " + kUrl);
  // The relative address is resolved against the page's folder /app/ and keeps its query.
  EXPECT_EQ(Request(ipc::kNavigate).url, "http://127.0.0.1:55239/app/next.html?a=1");
  EXPECT_TRUE(app_->WaitForEvent("before navigation http://127.0.0.1:55239/app/next.html?a=1 " +
                                 std::to_string(NAVIGATION_OTHER)));
}

TEST_F(RendererDocumentTest, EveryLocationChangeIsANavigation) {
  const char* scripts[] = {"location = '/a';", "location.assign('/a');", "location.replace('/a');"};
  Load("<p>");
  for (const char* script : scripts)
    peer_->ExecuteJavaScript(kBrowser, kMainFrame, script);
  peer_->ExecuteJavaScript(kBrowser, kMainFrame, "location.reload();");
  // Scripts run on the renderer's side, so the test lets it catch up before counting.
  ASSERT_TRUE(peer_->Flush(kBrowser, kMainFrame));
  std::vector<ipc::Message> navigations = peer_->Received(ipc::kNavigate);
  // Three changes to the same address and one reload make four; repeats are not merged.
  ASSERT_EQ(navigations.size(), 4u);
  // A reload is reported with the page's own address and its own navigation type.
  EXPECT_TRUE(app_->WaitForEvent(std::string("before navigation ") + kUrl + " " + std::to_string(NAVIGATION_RELOAD)));
}

TEST_F(RendererDocumentTest, TheHandlerCanCancelAPageNavigation) {
  app_->cancel_navigations = true;
  Load("<script>location.href = 'elsewhere.html'; console.log('went on');</script>");
  // The log call follows the assignment, so once its text is here the cancelled navigation has
  // been dealt with and the empty list below means something.
  EXPECT_EQ(Console("went"), "went on");
  EXPECT_TRUE(peer_->Received(ipc::kNavigate).empty());
}

TEST_F(RendererDocumentTest, WindowOpenAsksForAPopupAndGivesNoWindow) {
  Load("<script>console.log('open ' + window.open('popup.html', 'side'));</script>");
  // The script gets null at once; the popup is only a request to the browser, with the address
  // already resolved.
  EXPECT_EQ(Console("open"), "open null");
  const test_support::FrameRequest popup = Request(ipc::kOpenPopup);
  EXPECT_EQ(popup.frame_id, kMainFrame);
  EXPECT_EQ(popup.url, "http://127.0.0.1:55239/app/popup.html");
  EXPECT_EQ(popup.name, "side");
}

TEST_F(RendererDocumentTest, FramesGetTheirOwnContexts) {
  Load("<script>var who = 'main';</script><iframe name='pane' src='child.html'></iframe>");
  // The renderer does not load the child itself. It asks, and the test then commits the child's
  // document under a frame number of its own.
  const test_support::FrameRequest frame = Request(ipc::kLoadSubframe);
  EXPECT_EQ(frame.frame_id, kMainFrame);
  EXPECT_EQ(frame.url, "http://127.0.0.1:55239/app/child.html");
  EXPECT_EQ(frame.name, "pane");

  // Using typeof on an undeclared name gives "undefined" instead of throwing, so the script can
  // report that the main frame's variable is not visible here.
  peer_->Commit(kBrowser, kChildFrame, kMainFrame, frame.url, "<script>console.log('child ' + typeof who);</script>",
                frame.name);
  EXPECT_EQ(Console("child"), "child undefined");
  EXPECT_TRUE(app_->WaitForEvent("context created http://127.0.0.1:55239/app/child.html"));
}

TEST_F(RendererDocumentTest, ContextsAreReleasedWithTheirDocumentsFramesAndBrowser) {
  Load("<iframe src='child.html'></iframe>");
  const std::string child = "http://127.0.0.1:55239/app/child.html";
  peer_->Commit(kBrowser, kChildFrame, kMainFrame, child, "<p>");
  // Waits for both documents, the main one and the child, so that the child has a context to lose
  // when the main frame is replaced.
  ASSERT_TRUE(peer_->WaitForCount(ipc::kDocumentLoaded, 2));
  // A new main document takes the old one's child frames with it.
  peer_->Commit(kBrowser, kMainFrame, 0, "http://127.0.0.1:55239/second.html", "<p>");
  // Ending in "valid" means that the handler could still use the context while it was being told
  // of the release.
  EXPECT_TRUE(app_->WaitForEvent("context released " + child + " valid"));
  EXPECT_TRUE(app_->WaitForEvent(std::string("context released ") + kUrl + " valid"));
  peer_->DestroyBrowser(kBrowser);
  EXPECT_TRUE(app_->WaitForEvent("context released http://127.0.0.1:55239/second.html valid"));
  EXPECT_TRUE(app_->WaitForEvent("browser destroyed 1"));
}

TEST_F(RendererDocumentTest, HandlerEventsComeInTheFrameworksOrder) {
  Load("<script>console.log('ran');</script>");
  // Ending the connection makes the renderer release what it holds, so the last two events are in
  // the list before it is read.
  peer_.reset();
  const std::vector<std::string> expected = {"thread created",
                                             "webkit initialized",
                                             "browser created 1",
                                             std::string("context created ") + kUrl,
                                             std::string("context released ") + kUrl + " valid",
                                             "browser destroyed 1"};
  // The whole list is compared, so an extra event fails the test as well as a missing or misplaced
  // one.
  EXPECT_EQ(app_->Events(), expected);
}

TEST_F(RendererDocumentTest, UncaughtExceptionsGoToTheConsoleAndTheHandler) {
  Load("<script>\nfunction fail() {\n  null.x;\n}\nfail();\n</script><script>console.log('next script');</script>");
  // An exception ends its own script only; the next script element still runs.
  EXPECT_EQ(Console("next"), "next script");
  EXPECT_EQ(Console("Uncaught"), "Uncaught TypeError: null is not an object (evaluating 'null.x')");
  EXPECT_TRUE(app_->WaitForEvent(
      "uncaught Uncaught TypeError: null is not an object (evaluating 'null.x') line 3 [  null.x;] fail:3 :5"));
}

TEST_F(RendererDocumentTest, FocusReportsTheNodeAndWhetherItIsEditable) {
  Load(
      "<input id=name><input id=tick type=checkbox><textarea id=notes></textarea><button id=ok>OK</button>"
      "<div id=pad contenteditable></div><div id=plain contenteditable=false></div>");
  // The cases are walked through in this order and the events must match it. A checkbox is an
  // input that takes no text, and contenteditable=false turns editing off, so both count as fixed.
  const std::pair<const char*, const char*> cases[] = {{"name", "focus INPUT editable"},
                                                       {"tick", "focus INPUT fixed"},
                                                       {"notes", "focus TEXTAREA editable"},
                                                       {"ok", "focus BUTTON fixed"},
                                                       {"pad", "focus DIV editable"},
                                                       {"plain", "focus DIV fixed"},
                                                       {"", "focus none"}};
  for (const auto& [id, event] : cases)
    peer_->FocusElement(kBrowser, kMainFrame, id);
  // Unknown elements and refocusing the focused one change nothing.
  peer_->FocusElement(kBrowser, kMainFrame, "missing");
  peer_->FocusElement(kBrowser, kMainFrame, "");
  ASSERT_TRUE(peer_->Flush(kBrowser, kMainFrame));
  std::vector<std::string> focus_events;
  for (const std::string& e : app_->Events()) {
    // Keeps the focus events only, since loading the page has recorded others.
    if (e.compare(0, 5, "focus") == 0)
      focus_events.push_back(e);
  }
  std::vector<std::string> expected;
  for (const auto& c : cases)
    expected.push_back(c.second);
  EXPECT_EQ(focus_events, expected);
}

TEST_F(RendererDocumentTest, ProcessMessagesTravelBothWays) {
  Load("<p>");
  // RecordingRenderApp sends a message of this name straight back, so one message covers both
  // directions.
  CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create("echo");
  message->GetArgumentList()->SetString(0, "payload");
  peer_->SendProcessMessage(kBrowser, message);
  std::optional<ipc::Message> echoed = peer_->WaitFor(ipc::kProcessMessageToBrowser);
  ASSERT_TRUE(echoed);
  auto [browser_id, back] = test_support::DecodeProcessMessage(*echoed);
  // The echo must name the browser it came from, because a renderer can serve more than one.
  EXPECT_EQ(browser_id, kBrowser);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->GetName().ToString(), "echo");
  EXPECT_EQ(back->GetArgumentList()->GetString(0).ToString(), "payload");
}

TEST_F(RendererDocumentTest, MalformedAndUnknownMessagesAreDropped) {
  Load("<p>");
  const uint32_t kinds[] = {ipc::kRenderThreadInit,
                            ipc::kBrowserCreated,
                            ipc::kBrowserDestroyed,
                            ipc::kCommitDocument,
                            ipc::kFrameDetached,
                            ipc::kExecuteJavaScript,
                            ipc::kProcessMessageToRenderer,
                            ipc::kResourceResponse,
                            ipc::kDialogResult,
                            ipc::kFocusElement,
                            999};
  for (uint32_t kind : kinds) {
    // Each kind is tried twice: with three loose bytes, and with readable fields that lead with
    // the number 77 and then stop.
    peer_->Send(ipc::Message{kind, {1, 2, 3}});
    peer_->Send(ipc::MessageWriter(kind).Int32(77).Int64(kMainFrame).Take());
  }
  // A frame of an unknown browser and a child of an unknown parent.
  peer_->Commit(5, kMainFrame, 0, kUrl, "<script>console.log('bad');</script>");
  peer_->Commit(kBrowser, kChildFrame, 42, kUrl, "<script>console.log('bad');</script>");
  // Succeeds only if the renderer is still working after all of the above.
  ASSERT_TRUE(peer_->Flush(kBrowser, kMainFrame));
  // The one document counted is the page loaded at the start.
  EXPECT_EQ(peer_->Received(ipc::kDocumentLoaded).size(), 1u);
}

TEST(RendererStartTest, NothingHappensBeforeTheInitMessage) {
  CefRefPtr<RecordingRenderApp> app = new RecordingRenderApp();
  std::unique_ptr<RendererPeer> peer = RendererPeer::StartInProcess(app);
  // Sent too early and dropped, not kept for later: browser 1 never appears among the events,
  // although the init message follows.
  peer->CreateBrowser(1);
  peer->Init();
  peer->CreateBrowser(2);
  peer->Commit(2, 0x180000001, 0, "http://127.0.0.1:55239/", "<p>");
  // Messages are handled in order, so once this document is loaded the two browser messages before
  // it have been dealt with.
  ASSERT_TRUE(peer->WaitFor(ipc::kDocumentLoaded));
  // Stops the renderer first, so the list of events is complete when it is copied.
  peer.reset();
  const std::vector<std::string> events = app->Events();
  EXPECT_EQ(std::count(events.begin(), events.end(), "browser created 1"), 0);
  EXPECT_EQ(std::count(events.begin(), events.end(), "browser created 2"), 1);
}

}  // namespace
