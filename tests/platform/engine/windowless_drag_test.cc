// Drags of a windowless browser: a drag the host's mouse begins in the page
// reaches the render handler with what it carries, the end the host reports
// is the page's dragend, and the host's drags over the view are the page's
// drag events, its drop handler reading the host's data.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "include/cef_client.h"
#include "include/cef_stream.h"
#include "tests/support/engine_scope.h"
#include "tests/support/http_fixture.h"
#include "tests/support/wait_until.h"
#include "tests/support/windowless_client.h"

namespace {

using test_support::RunMainLoopUntil;

// One pixel, shown larger by the page.
const std::string kPicture(
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x01\x00\x00\x00\x01\x08\x02\x00"
    "\x00\x00\x90\x77\x53\xde\x00\x00\x00\x0c\x49\x44\x41\x54\x78\x9c\x63\x50\x68\x70\x00\x00\x01\xa4\x00\xe1\xad"
    "\xd3\xa7\x81\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82",
    69);

// What StartDragging was given.
struct Started {
  // Which browser the drag came from, so that a test with two pages can tell them apart with
  // IsSame.
  CefRefPtr<CefBrowser> browser;
  CefRefPtr<CefDragData> data;
  // A mask of the operations the page allows, so tests check single bits of it rather than compare
  // the whole value.
  cef_drag_operations_mask_t ops = DRAG_OPERATION_NONE;
  int x = 0;
  int y = 0;
};

// Records what the engine reports and answers drags by a flag the test sets. The callbacks run
// while the test spins the main loop, so tests poll the vectors until they hold what they wait
// for.
class DragClient : public test_support::WindowlessClient {
 public:
  bool StartDragging(CefRefPtr<CefBrowser> browser, CefRefPtr<CefDragData> data, DragOperationsMask ops, int x,
                     int y) override {
    // Stored even when the drag is then refused, so DragFrom succeeds in both cases. An accepted
    // drag stays open in the page until the test reports its end through the browser host.
    started.push_back({browser, data, ops, x, y});
    return accept_drags;
  }
  // Popups are windowless too.
  bool OnBeforePopup(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, const CefString& url,
                     const CefString& name, cef_window_open_disposition_t disposition, bool gesture,
                     const CefPopupFeatures& features, CefWindowInfo& window_info, CefRefPtr<CefClient>& client,
                     CefBrowserSettings& settings, bool* no_javascript_access) override {
    // Set before the base class is called, because the same window_info is passed on to it, and
    // its answer is the one returned.
    window_info.SetAsWindowless(nullptr);
    return WindowlessClient::OnBeforePopup(browser, frame, url, name, disposition, gesture, features, window_info,
                                           client, settings, no_javascript_access);
  }
  // Tests count these entries to learn that a drag over the view has been answered, then read the
  // last one for the page's choice.
  void UpdateDragCursor(CefRefPtr<CefBrowser>, DragOperation op) override { cursors.push_back(op); }

  bool accept_drags = true;
  std::vector<Started> started;
  std::vector<cef_drag_operations_mask_t> cursors;
};

CefMouseEvent At(int x, int y) {
  CefMouseEvent event;
  event.x = x;
  event.y = y;
  return event;
}

// Reads the dragged file's bytes through a stream handler that appends to a local string. The
// handler holds a reference to that string, so nothing may write through it after this function
// returns.
std::string ContentsOf(CefRefPtr<CefDragData> data) {
  std::string contents;
  class Collect : public CefWriteHandler {
   public:
    explicit Collect(std::string& into) : into_(into) {}
    size_t Write(const void* ptr, size_t size, size_t n) override {
      // Like fwrite, this is given n items of size bytes and returns the number of items, not of
      // bytes: 3 items of 4 bytes append 12 bytes and return 3.
      into_.append(static_cast<const char*>(ptr), size * n);
      return n;
    }
    // Output can be appended but not repositioned, so seeking reports failure, while Tell gives
    // the number of bytes collected so far.
    int Seek(int64_t, int) override { return -1; }
    int64_t Tell() override { return static_cast<int64_t>(into_.size()); }
    int Flush() override { return 0; }
    bool MayBlock() override { return false; }

   private:
    std::string& into_;
    IMPLEMENT_REFCOUNTING(Collect);
  };
  data->GetFileContents(CefStreamWriter::CreateForHandler(new Collect(contents)));
  return contents;
}

class WindowlessDragTest : public testing::Test {
 protected:
  // A fatal failure here makes the test framework skip the test's body, so no test opens a browser
  // on an engine that did not start.
  void SetUp() override { ASSERT_TRUE(engine_.initialized()); }

  // Serves both resources before the browser is opened, since the page may ask for the picture as
  // soon as it is parsed. The result is null if no browser could be opened, which callers assert
  // on. The zero margin makes positions in the body equal to positions in the view.
  CefRefPtr<CefBrowser> Open(const std::string& body) {
    http_.Set("/picture.png", {200, "image/png", kPicture});
    http_.Set("/page.html", {200, "text/html", "<html><body style='margin:0'>" + body + "</body></html>"});
    CefRefPtr<CefBrowser> browser = client_->OpenWindowless(http_.Url("/page.html"));
    if (browser)
      client_->WaitFor("main end 200");
    return browser;
  }

  // Presses at (x, y) and moves away until the page's drag reaches the
  // render handler; a busy page may take the first moves as no drag.
  bool DragFrom(CefRefPtr<CefBrowser> browser, int x, int y) {
    CefRefPtr<CefBrowserHost> host = browser->GetHost();
    // A move with no button held puts the pointer over the element first, so the press falls on
    // something already hovered.
    host->SendMouseMoveEvent(At(x, y), false);
    CefMouseEvent press = At(x, y);
    press.modifiers = EVENTFLAG_LEFT_MOUSE_BUTTON;
    host->SendMouseClickEvent(press, MBT_LEFT, false, 1);
    // The steps lead away from the press by 4 across and 3 down: the first is 5 pixels away, the
    // tenth 50. The loop needs `started` to be empty on entry. With an old drag still recorded, no
    // move is sent and the function returns true at once.
    for (int step = 1; step <= 10 && client_->started.empty(); ++step) {
      CefMouseEvent move = At(x + 4 * step, y + 3 * step);
      // Without the held button in its modifiers, a move would be plain hovering and could not
      // begin a drag.
      move.modifiers = EVENTFLAG_LEFT_MOUSE_BUTTON;
      host->SendMouseMoveEvent(move, false);
      RunMainLoopUntil([&] { return !client_->started.empty(); }, std::chrono::milliseconds(500));
    }
    // A last, longer wait for a drag that the moves began but that has not been reported yet. No
    // release is sent, so how the drag ends is left to the test.
    return RunMainLoopUntil([&] { return !client_->started.empty(); }, std::chrono::seconds(5));
  }

  // Polls the page until it gives the expected answer or ten seconds pass. The last answer is
  // returned either way, so a failing comparison shows what the page really held.
  std::string Eventually(const std::string& expression, const std::string& expected) {
    std::string answer;
    RunMainLoopUntil([&] { return (answer = client_->Evaluate(expression)) == expected; }, std::chrono::seconds(10));
    return answer;
  }

  // Declared first and so destroyed last: the client and the HTTP fixture go while the engine
  // still stands.
  test_support::EngineScope engine_;
  CefRefPtr<DragClient> client_ = new DragClient();
  test_support::HttpFixture http_;
};

// Listens on the window, which dragend reaches by bubbling, so e.target is still the dragged
// element. A copy dropped at (200, 150) from the link is recorded as "dragend link 200,150 copy".
constexpr char kEndListener[] =
    "<script>window.heard = [];"
    "addEventListener('dragend', e => heard.push(e.type + ' ' + e.target.id + ' ' + e.clientX + ',' + e.clientY + ' ' +"
    "  e.dataTransfer.dropEffect));"
    "</script>";

TEST_F(WindowlessDragTest, ALinkDraggedOutCarriesItsAddressAndTitleAndEndsWithTheHostsOperation) {
  CefRefPtr<CefBrowser> browser = Open(
      "<a id=link href='/target.html' title='The target' style='position:absolute;left:20px;top:30px;"
      "font-size:40px'>target</a>" +
      std::string(kEndListener));
  ASSERT_TRUE(browser);
  ASSERT_TRUE(DragFrom(browser, 40, 50));
  // A reference into the vector, good only while no further drag is recorded and the vector is not
  // cleared.
  const Started& started = client_->started.front();
  ASSERT_TRUE(started.data);
  EXPECT_TRUE(started.data->IsLink());
  EXPECT_EQ(started.data->GetLinkURL().ToString(), http_.Url("/target.html"));
  EXPECT_EQ(started.data->GetLinkTitle().ToString(), "The target");
  EXPECT_NE(started.ops & DRAG_OPERATION_COPY, 0);
  EXPECT_NE(started.ops & DRAG_OPERATION_LINK, 0);
  // With a null writer the call gives just the size of the content. A dragged link carries no
  // file, so that is 0.
  EXPECT_EQ(started.data->GetFileContents(nullptr), 0u);
  // The page must not see the end before the host reports it, though the drag has already been
  // handed over.
  EXPECT_EQ(client_->Evaluate("JSON.stringify(heard)"), "[]");

  // The point and the operation come first, as they become the event's coordinates and dropEffect.
  // The second call then closes the drag on the source's side.
  browser->GetHost()->DragSourceEndedAt(200, 150, DRAG_OPERATION_COPY);
  browser->GetHost()->DragSourceSystemDragEnded();
  const char* ended = R"(["dragend link 200,150 copy"])";
  EXPECT_EQ(Eventually("JSON.stringify(heard)", ended), ended);
}

TEST_F(WindowlessDragTest, ADragTheHostRefusesEndsInThePageAtOnce) {
  // StartDragging now returns false, and that alone must end the drag, as this test makes no
  // DragSource call.
  client_->accept_drags = false;
  CefRefPtr<CefBrowser> browser = Open(
      "<a id=link href='/target.html' style='position:absolute;left:20px;top:30px;font-size:40px'>target</a>" +
      std::string(kEndListener));
  ASSERT_TRUE(browser);
  ASSERT_TRUE(DragFrom(browser, 40, 50));
  // No drop point was ever reported, so the coordinates are 0,0, and the operation is none.
  const char* ended = R"(["dragend link 0,0 none"])";
  EXPECT_EQ(Eventually("JSON.stringify(heard)", ended), ended);
}

TEST_F(WindowlessDragTest, AnImageDraggedOutCarriesItsFileNameAndBytes) {
  CefRefPtr<CefBrowser> browser =
      Open("<img id=picture src='/picture.png' style='position:absolute;left:20px;top:30px;width:80px;height:80px'>");
  ASSERT_TRUE(browser);
  // The expression is false while the picture loads and 0 if it is broken. The value 1, its real
  // width, shows that there is a decoded picture to drag.
  ASSERT_EQ(Eventually("picture.complete && picture.naturalWidth", "1"), "1");
  ASSERT_TRUE(DragFrom(browser, 50, 60));
  CefRefPtr<CefDragData> data = client_->started.front().data;
  EXPECT_EQ(data->GetFileName().ToString(), "picture.png");
  EXPECT_EQ(data->GetFileContents(nullptr), kPicture.size());
  EXPECT_EQ(ContentsOf(data), kPicture);
  EXPECT_FALSE(data->IsLink());
}

TEST_F(WindowlessDragTest, ASelectionDraggedOutCarriesItsTextAndMarkup) {
  CefRefPtr<CefBrowser> browser =
      Open("<p id=words style='position:absolute;left:20px;top:30px;font-size:30px;margin:0'>one <b>two</b></p>"
           "<script>getSelection().selectAllChildren(words);</script>");
  ASSERT_TRUE(browser);
  // The selection has to exist before the press. A press on selected text can drag it, while one
  // on unselected text would begin a new selection.
  ASSERT_EQ(Eventually("getSelection().toString()", "one two"), "one two");
  ASSERT_TRUE(DragFrom(browser, 30, 45));
  CefRefPtr<CefDragData> data = client_->started.front().data;
  EXPECT_FALSE(data->IsLink());
  EXPECT_EQ(data->GetFragmentText().ToString(), "one two");
  // Looks for the end of the bold run alone, because the engine may write styles into the opening
  // tags when it serializes a selection.
  EXPECT_NE(data->GetFragmentHtml().ToString().find("two</b>"), std::string::npos)
      << data->GetFragmentHtml().ToString();
}

// The zone takes drops; the page around it does not.
constexpr char kDropZone[] =
    "<div id=zone style='position:absolute;left:100px;top:50px;width:120px;height:80px'></div>"
    "<script>window.heard = [];"
    "for (const type of ['dragenter', 'dragleave'])"
    "  zone.addEventListener(type, e => heard.push(type));"
    "zone.addEventListener('dragover', e => { e.preventDefault(); e.dataTransfer.dropEffect = 'copy'; });"
    "zone.addEventListener('drop', e => { e.preventDefault();"
    "  heard.push('drop ' + e.dataTransfer.getData('text/plain') + ' ' + e.clientX + ',' + e.clientY); });"
    "</script>";

TEST_F(WindowlessDragTest, TextDraggedInReachesThePagesDropHandlerWhereItFalls) {
  CefRefPtr<CefBrowser> browser = Open(kDropZone);
  ASSERT_TRUE(browser);
  CefRefPtr<CefBrowserHost> host = browser->GetHost();
  CefRefPtr<CefDragData> data = CefDragData::Create();
  data->SetFragmentText("dropped words");
  // The page can choose an operation only from what the source allows, so copy has to be in this
  // mask for the zone's dropEffect to count.
  const auto every = static_cast<cef_drag_operations_mask_t>(DRAG_OPERATION_COPY | DRAG_OPERATION_MOVE);

  host->DragTargetDragEnter(data, At(10, 10), every);
  host->DragTargetDragOver(At(10, 10), every);
  // The enter and the over at (10, 10), outside the zone, are expected to bring a single report
  // between them.
  ASSERT_TRUE(RunMainLoopUntil([&] { return client_->cursors.size() == 1; }));
  EXPECT_EQ(client_->cursors.back(), DRAG_OPERATION_NONE);

  // The zone covers x from 100 to 220 and y from 50 to 130, so this point is inside. Its dragover
  // handler cancels the default and picks copy, which comes back as the cursor.
  host->DragTargetDragOver(At(150, 90), every);
  ASSERT_TRUE(RunMainLoopUntil([&] { return client_->cursors.size() == 2; }));
  EXPECT_EQ(client_->cursors.back(), DRAG_OPERATION_COPY);

  host->DragTargetDrop(At(160, 100));
  const char* dropped = R"(["dragenter","drop dropped words 160,100"])";
  EXPECT_EQ(Eventually("JSON.stringify(heard)", dropped), dropped);
}

TEST_F(WindowlessDragTest, ADropWhereThePageTakesNoneIsNoDrop) {
  CefRefPtr<CefBrowser> browser = Open(kDropZone);
  ASSERT_TRUE(browser);
  CefRefPtr<CefBrowserHost> host = browser->GetHost();
  CefRefPtr<CefDragData> data = CefDragData::Create();
  data->SetFragmentText("words");
  // Listening on the window catches a drop on any element, so one wrongly delivered outside the
  // zone would be recorded too. The trailing 1 gives the expression a plain value to return.
  ASSERT_EQ(client_->Evaluate("(addEventListener('drop', e => heard.push('drop ' + e.target.tagName)), 1)"), "1");
  host->DragTargetDragEnter(data, At(150, 90), DRAG_OPERATION_COPY);
  host->DragTargetDragOver(At(150, 90), DRAG_OPERATION_COPY);
  // Moves off the zone, which brings the dragleave, to a place where no handler accepts the drag.
  host->DragTargetDragOver(At(10, 10), DRAG_OPERATION_COPY);
  host->DragTargetDrop(At(10, 10));
  // The page answers in turn: once the next drag's drop is heard, the one
  // before would have been.
  host->DragTargetDragEnter(data, At(150, 90), DRAG_OPERATION_COPY);
  host->DragTargetDragOver(At(150, 90), DRAG_OPERATION_COPY);
  host->DragTargetDrop(At(150, 90));
  // The first drag gives dragenter and dragleave but no drop. The second gives dragenter, then one
  // drop heard twice: by the zone with its text, and by the window as it bubbles, with DIV as its
  // target.
  const char* heard = R"(["dragenter","dragleave","dragenter","drop words 150,90","drop DIV"])";
  EXPECT_EQ(Eventually("JSON.stringify(heard)", heard), heard);
}

TEST_F(WindowlessDragTest, ADragThatLeavesTheViewLeavesTheElementItWasOver) {
  CefRefPtr<CefBrowser> browser = Open(kDropZone);
  ASSERT_TRUE(browser);
  CefRefPtr<CefBrowserHost> host = browser->GetHost();
  CefRefPtr<CefDragData> data = CefDragData::Create();
  data->SetFragmentText("words");
  host->DragTargetDragEnter(data, At(150, 90), DRAG_OPERATION_COPY);
  host->DragTargetDragOver(At(150, 90), DRAG_OPERATION_COPY);
  // The leave carries no position, so the page must send dragleave to the element the drag was
  // last over.
  host->DragTargetDragLeave();
  const char* left = R"(["dragenter","dragleave"])";
  EXPECT_EQ(Eventually("JSON.stringify(heard)", left), left);
  // A drop after the leave belongs to no drag.
  host->DragTargetDrop(At(150, 90));
  EXPECT_TRUE(RunMainLoopUntil([&] { return client_->cursors.size() == 1; }));
  EXPECT_EQ(client_->Evaluate("JSON.stringify(heard)"), left);
}

// A popup's page shares its opener's scripts; each page's drag still
// reaches the render handler once, for its own browser.
TEST_F(WindowlessDragTest, APopupsDragIsThePopupsAloneAndTheOpenersStaysItsOwn) {
  client_->allow_popups = true;
  http_.Set("/popup.html", {200, "text/html",
                            "<html><body style='margin:0'><a href='/from-popup.html' style='position:absolute;"
                            "left:20px;top:30px;font-size:40px'>popup</a></body></html>"});
  CefRefPtr<CefBrowser> opener = Open(
      "<a href='/from-opener.html' style='position:absolute;left:20px;top:30px;font-size:40px'>opener</a>");
  ASSERT_TRUE(opener);
  // open() returns a window object. The comma expression replaces it with 1, a value that can be
  // handed back to the test.
  client_->Evaluate("(open('/popup.html', 'popup', 'width=300,height=200'), 1)");
  ASSERT_TRUE(RunMainLoopUntil([&] { return client_->browsers.size() == 2; }));
  CefRefPtr<CefBrowser> popup = client_->browsers.back();
  ASSERT_TRUE(client_->WaitFor("main end 200"));
  client_->Clear();
  // Kept outside the lambda so that a failure prints the last address seen. The address also ties
  // the wait to the popup, whose main frame may still be null at first.
  std::string address;
  ASSERT_TRUE(RunMainLoopUntil([&] {
    CefRefPtr<CefFrame> frame = popup->GetMainFrame();
    return frame && (address = frame->GetURL().ToString()) == http_.Url("/popup.html");
  })) << address;

  ASSERT_TRUE(popup->GetHost()->IsWindowRenderingDisabled());
  ASSERT_TRUE(DragFrom(popup, 40, 50));
  // Any second report of the drag comes with the first.
  RunMainLoopUntil([&] { return client_->started.size() > 1; }, std::chrono::seconds(1));
  // The wait before this may run out without failing the test, so this check is the one that
  // decides that a single drag was reported.
  ASSERT_EQ(client_->started.size(), 1u);
  EXPECT_TRUE(client_->started.front().browser->IsSame(popup));
  EXPECT_EQ(client_->started.front().data->GetLinkURL().ToString(), http_.Url("/from-popup.html"));

  // Ends the popup's drag before its browser closes, so that the opener's drag does not begin with
  // another still open.
  popup->GetHost()->DragSourceSystemDragEnded();
  popup->GetHost()->CloseBrowser(true);
  ASSERT_TRUE(client_->WaitFor("closed " + std::to_string(popup->GetIdentifier())));
  // DragFrom takes a recorded drag for its own, so the popup's entry must go before the opener is
  // dragged.
  client_->started.clear();
  ASSERT_TRUE(DragFrom(opener, 40, 50));
  ASSERT_EQ(client_->started.size(), 1u);
  EXPECT_TRUE(client_->started.front().browser->IsSame(opener));
  EXPECT_EQ(client_->started.front().data->GetLinkURL().ToString(), http_.Url("/from-opener.html"));
}

}  // namespace
