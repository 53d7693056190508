// The renderer's side of real documents: contexts per frame and document,
// their release, focus from the DOM's own events, scripts and exceptions,
// process messages both ways, and what a new renderer is started with.
#include "tests/platform/renderer/renderer_fixture.h"

#include "tests/platform/renderer/test_render_app.h"
#include "tests/support/wait_until.h"

namespace {

using Events = std::vector<std::string>;

class RendererFramesTest : public renderer_test::RendererTest {};

TEST_F(RendererFramesTest, ANewRendererHearsItsStartFirstWithWhatTheBrowserProcessGaveIt) {
  Serve("http://tests/a.html", "<p>a</p>");
  CefRefPtr<CefBrowser> browser = Open("http://tests/a.html");
  // The context comes after the start events, so once it has arrived the first three entries can
  // be checked by position.
  ASSERT_TRUE(WaitForRendererEvent("context created main http://tests/a.html current"));
  const Events events = RendererEvents();
  ASSERT_GE(events.size(), 3u);
  // "extra" is entry 0 of the list filled in OnRenderProcessThreadCreated, and "on" is the value
  // of the switch added at launch. The renderer had no browser to send this through yet, so it
  // also shows that held events arrive first and in order.
  EXPECT_EQ(events[0], "thread created extra switch=on");
  EXPECT_EQ(events[1], "webkit initialized");
  EXPECT_EQ(events[2], "browser created " + std::to_string(browser->GetIdentifier()));
}

TEST_F(RendererFramesTest, EachDocumentOfEachFrameHasAContextReleasedWhenItGoes) {
  Serve("http://tests/child.html", "<p>child</p>");
  Serve("http://tests/main.html", "<iframe id=f name=kid src='child.html'></iframe>");
  Serve("http://tests/other.html", "<p>other</p>");
  Open("http://tests/main.html");
  ASSERT_TRUE(WaitForRendererEvent("context created sub kid http://tests/child.html current"));
  EXPECT_TRUE(WaitForRendererEvent("context created main http://tests/main.html current"));

  // A sub-frame's new document: the old context goes first.
  client_->browser()->GetMainFrame()->ExecuteJavaScript("document.getElementById('f').src = 'other.html';", "", 0);
  ASSERT_TRUE(WaitForRendererEvent("context created sub kid http://tests/other.html current"));
  Events events = RendererEvents();
  const auto released = std::find(events.begin(), events.end(), "context released sub kid http://tests/child.html valid");
  const auto created = std::find(events.begin(), events.end(), "context created sub kid http://tests/other.html current");
  // Both iterators point into the same snapshot. A release that never came leaves `released` at
  // end(), which is not below `created`, so a missing release fails here as well as a late one.
  EXPECT_LT(released, created);

  // The frame goes with its element, and the main frame's context with its
  // document.
  client_->browser()->GetMainFrame()->ExecuteJavaScript("document.getElementById('f').remove();", "", 0);
  ASSERT_TRUE(WaitForRendererEvent("context released sub kid http://tests/other.html valid"));
  // Replacing the main document is what releases its context; the two waits after it do not check
  // which of the events came first.
  Load("http://tests/other.html");
  EXPECT_TRUE(WaitForRendererEvent("context released main http://tests/main.html valid"));
  EXPECT_TRUE(WaitForRendererEvent("context created main http://tests/other.html current"));
}

TEST_F(RendererFramesTest, ClosingTheBrowserReleasesItsContextsAndEndsIt) {
  Serve("http://tests/opener.html", "<p>opener</p>");
  Serve("http://tests/popup.html", "<iframe name=inner src='opener.html'></iframe>");
  Open("http://tests/opener.html");
  // Set before the script runs, as window.open needs the client to let the popup through.
  client_->allow_popups = true;
  client_->browser()->GetMainFrame()->ExecuteJavaScript("window.open('popup.html');", "", 0);
  // The opener is browsers[0], so the popup is at index 1 once there are two.
  ASSERT_TRUE(test_support::RunMainLoopUntil([&] { return client_->browsers.size() == 2; }));
  CefRefPtr<CefBrowser> popup = client_->browsers[1];
  // Waiting for the inner frame makes sure the popup's documents have contexts to release before
  // it is closed.
  ASSERT_TRUE(WaitForRendererEvent("context created sub inner http://tests/opener.html current"));
  // The popup shares its opener's web process, which tells of the popup's
  // end through the opener.
  popup->GetHost()->CloseBrowser(true);
  EXPECT_TRUE(WaitForRendererEvent("browser destroyed " + std::to_string(popup->GetIdentifier())));
  const Events events = RendererEvents();
  // Exactly one: a release that had not arrived by the time the browser's end was seen fails, and
  // so does one reported twice.
  EXPECT_EQ(std::count(events.begin(), events.end(), "context released main http://tests/popup.html valid"), 1);
}

// The cases run in order on one page and build on each other: the blur acts on the button focused
// just before it. Each expected text is different, so an event left from an earlier case cannot
// pass for a later one.
TEST_F(RendererFramesTest, FocusChangesComeFromTheDomWithTheFocusedElement) {
  Serve("http://tests/inner.html", "<input id=deep type=text>");
  Serve("http://tests/form.html",
        "<input id=name type=text><input id=box type=checkbox><div id=note contenteditable></div>"
        "<button id=go>Go</button><iframe name=kid src='inner.html'></iframe>");
  Open("http://tests/form.html");
  // The last script reaches into the child frame through frames[0], so that frame's document has
  // to exist before the cases start.
  ASSERT_TRUE(WaitForRendererEvent("context created sub kid http://tests/inner.html current"));
  CefRefPtr<CefFrame> main = client_->browser()->GetMainFrame();
  struct Case {
    const char* script;
    // Tag, control type, id, editability and frame, as the renderer joins them. A div has no
    // control type, which leaves two spaces in "DIV  id=note", and a button without a type
    // attribute reports "submit".
    const char* event;
  } cases[] = {
      {"document.getElementById('name').focus();", "focus INPUT text id=name editable in main http://tests/form.html"},
      {"document.getElementById('box').focus();", "focus INPUT checkbox id=box fixed in main http://tests/form.html"},
      {"document.getElementById('note').focus();", "focus DIV  id=note editable in main http://tests/form.html"},
      {"document.getElementById('go').focus();", "focus BUTTON submit id=go fixed in main http://tests/form.html"},
      {"document.activeElement.blur();", "focus none in main http://tests/form.html"},
      {"frames[0].document.getElementById('deep').focus();",
       "focus INPUT text id=deep editable in sub kid http://tests/inner.html"},
  };
  for (const Case& c : cases) {
    main->ExecuteJavaScript(c.script, "", 0);
    EXPECT_TRUE(WaitForRendererEvent(c.event)) << c.script;
  }
}

TEST_F(RendererFramesTest, ScriptsThatThrowReachTheHandlerAndTheConsole) {
  Serve("http://tests/a.html", "<p>a</p>");
  Open("http://tests/a.html");
  client_->browser()->GetMainFrame()->ExecuteJavaScript("function f() {\n  null.x;\n}\nf();", "http://tests/s.js",
                                                        1);
  EXPECT_TRUE(WaitForRendererEvent(
      "uncaught Uncaught TypeError: null is not an object (evaluating 'null.x') line 2 [  null.x;] f:2 :4"));
  EXPECT_TRUE(client_->WaitFor("console Uncaught TypeError: null is not an object (evaluating 'null.x'):2"));
}

TEST_F(RendererFramesTest, ProcessMessagesTravelBothWaysInOrder) {
  Serve("http://tests/a.html", "<p>a</p>");
  CefRefPtr<CefBrowser> browser = Open("http://tests/a.html");
  for (int i = 0; i < 50; ++i) {
    CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create(renderer_test::kEchoMessage);
    message->GetArgumentList()->SetInt(0, i);
    // Text outside ASCII, so the echo also shows that strings survive the trip in both directions.
    message->GetArgumentList()->SetString(1, "商户");
    browser->SendProcessMessage(PID_RENDERER, message);
  }
  std::vector<int> order;
  ASSERT_TRUE(test_support::RunMainLoopUntil([&] {
    // The predicate runs repeatedly and reads all messages from the start each time, so what the
    // previous pass collected must go or it would be counted twice.
    order.clear();
    for (const auto& message : client_->messages) {
      if (message->GetName() == renderer_test::kEchoMessage && message->GetArgumentList()->GetString(1) == "商户")
        order.push_back(message->GetArgumentList()->GetInt(0));
    }
    return order.size() == 50;
  }));
  // The count alone would accept a shuffled echo; comparing entry i with i proves the order.
  for (int i = 0; i < 50; ++i)
    EXPECT_EQ(order[static_cast<size_t>(i)], i);
}

}  // namespace
