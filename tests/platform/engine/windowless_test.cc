// Windowless browsers: what WebKit draws off the screen reaches the render
// handler as paints of the view's size and scale, follows resizes and
// hiding, comes no faster than the frame rate, and the host's mouse reaches
// the page.
#include <gdk/gdk.h>
#include <gtest/gtest.h>

#include "include/cef_client.h"
#include "tests/support/engine_scope.h"
#include "tests/support/http_fixture.h"
#include "tests/support/wait_until.h"
#include "tests/support/windowless_client.h"

namespace {

using test_support::Paint;
using test_support::RunMainLoopUntil;

// Alpha is the top byte, so a match also means the pixel was painted fully opaque: FF, then C8 for
// 200, 1E for 30 and 3C for 60.
constexpr uint32_t kPageColour = 0xFFC81E3C;   // rgb(200, 30, 60)
constexpr uint32_t kOtherColour = 0xFF1E8C28;  // rgb(30, 140, 40)

class WindowlessTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(engine_.initialized()); }

  // The background covers the whole view, so a pixel away from the body's content has the page's
  // colour. With no margin, positions given in a test's markup are also the view's positions for
  // mouse input. Returns null if no browser could be opened.
  CefRefPtr<CefBrowser> Open(const std::string& body, const CefBrowserSettings& settings = {}) {
    http_.Set("/page.html",
              {200, "text/html", "<html><body style='margin:0;background:rgb(200,30,60)'>" + body + "</body></html>"});
    CefRefPtr<CefBrowser> browser = client_->OpenWindowless(http_.Url("/page.html"), settings);
    if (browser)
      client_->WaitFor("main end 200");
    return browser;
  }

  // The page's answer once it is `expected`, else its last one: the page
  // hears the host's input in turns with the scripts the test runs.
  std::string Eventually(const std::string& expression, const std::string& expected) {
    std::string answer;
    RunMainLoopUntil([&] { return (answer = client_->Evaluate(expression)) == expected; }, std::chrono::seconds(10));
    return answer;
  }

  // A paint of the whole view at its device size, all of `colour` where the
  // page shows it.
  static bool Shows(const Paint& paint, int width, int height, uint32_t colour) {
    // The size is compared first, which keeps the pixel reads inside the paint. Two samples stand
    // for the whole: for 300 by 200 they are (150, 100) and (299, 199), so a paint filled only at
    // its start does not pass.
    return paint.type == PET_VIEW && paint.width == width && paint.height == height &&
           paint.At(width / 2, height / 2) == colour && paint.At(width - 1, height - 1) == colour;
  }

  // Members are destroyed in reverse order, so the engine outlives the client and the HTTP
  // fixture.
  test_support::EngineScope engine_;
  CefRefPtr<test_support::WindowlessClient> client_ = new test_support::WindowlessClient();
  test_support::HttpFixture http_;
};

TEST_F(WindowlessTest, ThePagePaintsInDevicePixelsAtTheScreensScale) {
  for (const float scale : {1.0f, 2.0f}) {
    SCOPED_TRACE(scale);
    // A fresh client starts with no paints from the round before, and its scale is set before the
    // browser that will use it exists.
    client_ = new test_support::WindowlessClient();
    client_->scale = scale;
    CefRefPtr<CefBrowser> browser = Open("");
    ASSERT_TRUE(browser);
    // The view is 300 by 200 in its own units. At scale 2 the paint must therefore be 600 by 400
    // pixels, while the page's layout keeps its size.
    const int width = static_cast<int>(300 * scale), height = static_cast<int>(200 * scale);
    EXPECT_TRUE(client_->WaitForPaint([&](const Paint& p) { return Shows(p, width, height, kPageColour); }));
    // Goes through all recorded paints, including any before the matching one. The dirty
    // rectangles are held against the paint's own size, so they have to be in device pixels as
    // well.
    for (const Paint& paint : client_->paints) {
      for (const CefRect& rect : paint.dirty) {
        EXPECT_GE(rect.x, 0);
        EXPECT_GE(rect.y, 0);
        EXPECT_LE(rect.x + rect.width, paint.width);
        EXPECT_LE(rect.y + rect.height, paint.height);
      }
    }
    // The close is awaited while client_ still points to this round's client, as the next round
    // replaces it.
    browser->GetHost()->CloseBrowser(true);
    EXPECT_TRUE(client_->WaitFor("closed " + std::to_string(browser->GetIdentifier())));
  }
}

TEST_F(WindowlessTest, AResizedViewPaintsAtItsNewSize) {
  CefRefPtr<CefBrowser> browser = Open("");
  ASSERT_TRUE(browser);
  ASSERT_TRUE(client_->WaitForPaint([](const Paint& p) { return Shows(p, 300, 200, kPageColour); }));
  // WasResized carries no size, so the new rectangle has to be in place before the call for the
  // engine to find it.
  client_->view_rect = CefRect(0, 0, 420, 260);
  browser->GetHost()->WasResized();
  EXPECT_TRUE(client_->WaitForPaint([](const Paint& p) { return Shows(p, 420, 260, kPageColour); }));
  EXPECT_EQ(client_->Evaluate("window.innerWidth + 'x' + window.innerHeight"), "420x260");
}

TEST_F(WindowlessTest, AHiddenBrowserPaintsNothingUntilShownAgain) {
  CefRefPtr<CefBrowser> browser = Open("");
  ASSERT_TRUE(browser);
  ASSERT_TRUE(client_->WaitForPaint([](const Paint& p) { return Shows(p, 300, 200, kPageColour); }));
  browser->GetHost()->WasHidden(true);
  // Counted straight after the call, before the page knows it is hidden. Painting must stop for
  // the host at once, not when the page catches up.
  const size_t painted = client_->paints.size();
  // The page hears of it a little later.
  EXPECT_TRUE(RunMainLoopUntil([&] { return client_->Evaluate("document.visibilityState") == "hidden"; }));
  // Gives the page something new to draw. Without a change, the lack of paints would prove little.
  browser->GetMainFrame()->ExecuteJavaScript("document.body.style.background = 'rgb(30,140,40)'", "", 0);
  // Even an explicit request for a paint must bring none while the browser is hidden.
  browser->GetHost()->Invalidate(PET_VIEW);
  EXPECT_EQ(client_->Evaluate("document.body.style.background"), "rgb(30, 140, 40)");
  EXPECT_EQ(client_->paints.size(), painted);
  browser->GetHost()->WasHidden(false);
  // The other colour shows that the change made while hidden is drawn, and not an old picture
  // repeated.
  EXPECT_TRUE(client_->WaitForPaint([](const Paint& p) { return Shows(p, 300, 200, kOtherColour); }));
  EXPECT_EQ(client_->Evaluate("document.visibilityState"), "visible");
}

TEST_F(WindowlessTest, PaintsComeNoFasterThanTheFrameRate) {
  struct Case {
    const char* name;
    int from_settings;
    // The second case starts at 60 and is changed to 5, so it passes only if the later call takes
    // the place of the setting.
    int set_later;  // 0: not changed.
  } cases[] = {{"settings", 4, 0}, {"changed", 60, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    client_ = new test_support::WindowlessClient();
    CefBrowserSettings settings;
    settings.windowless_frame_rate = c.from_settings;
    // The page changes with every frame it draws.
    CefRefPtr<CefBrowser> browser = Open(
        "<div id=d "
        "style='width:50px;height:50px;background:#fff'></div><script>let "
        "n = 0;"
        "(function step() { d.style.marginLeft = (n++ % 200) + 'px'; "
        "requestAnimationFrame(step); })();</script>",
        settings);
    ASSERT_TRUE(browser);
    // The rate in force while measuring: 4 in the first case, 5 in the second, for intervals of
    // 250000 and 200000 microseconds.
    const int rate = c.set_later ? c.set_later : c.from_settings;
    if (c.set_later)
      browser->GetHost()->SetWindowlessFrameRate(c.set_later);
    // Leaves out the next paint, which may have been timed under the old rate. With 3 paints so
    // far, first is 4 and the test waits for 8. The loop then compares paint 5 with 4, 6 with 5
    // and 7 with 6.
    const size_t first = client_->paints.size() + 1;
    ASSERT_TRUE(RunMainLoopUntil([&] { return client_->paints.size() >= first + 4; }));
    const int64_t interval_us = 1000000 / rate;
    // Checks just the shortest gap allowed. A slow machine can make paints later, and that is no
    // failure.
    for (size_t i = first + 1; i < client_->paints.size(); ++i)
      EXPECT_GE(client_->paints[i].time_us - client_->paints[i - 1].time_us, interval_us) << i;
    browser->GetHost()->CloseBrowser(true);
    EXPECT_TRUE(client_->WaitFor("closed " + std::to_string(browser->GetIdentifier())));
  }
}

// Records what the page heard, in order, in window.heard.
constexpr char kListeners[] =
    "<script>window.heard = [];"
    "for (const type of ['mousedown', 'mouseup', 'click', 'dblclick', 'contextmenu'])"
    "  area.addEventListener(type, e => heard.push(type + ' ' + e.button + ' ' + e.clientX + ',' + e.clientY));"
    "for (const type of ['mouseenter', 'mouseleave']) area.addEventListener(type, e => heard.push(type));"
    "</script>";

// Must come before kListeners in the body, because that script looks the element up by its id as
// it runs. The area covers x from 20 to 220 and y from 30 to 130.
constexpr char kArea[] = "<div id=area style='position:absolute;left:20px;top:30px;width:200px;height:100px'></div>";

CefMouseEvent At(int x, int y) {
  CefMouseEvent event;
  event.x = x;
  event.y = y;
  return event;
}

// Sends a press and then a release at one point, both with the same click count. The host does the
// counting, so the second click of a double click is sent with a count of 2.
void Click(CefRefPtr<CefBrowser> browser, int x, int y, MouseButtonType button = MBT_LEFT, int count = 1) {
  browser->GetHost()->SendMouseClickEvent(At(x, y), button, false, count);
  browser->GetHost()->SendMouseClickEvent(At(x, y), button, true, count);
}

TEST_F(WindowlessTest, TheHostsClicksReachThePageWhereTheyFall) {
  struct Case {
    const char* name;
    MouseButtonType button;
    // The exact events in order. A middle press has no click among them, since that event is for
    // the primary button.
    const char* heard;
  } cases[] = {
      {"left", MBT_LEFT, R"(["mousedown 0 50,60","mouseup 0 50,60","click 0 50,60"])"},
      {"middle", MBT_MIDDLE, R"(["mousedown 1 50,60","mouseup 1 50,60"])"},
      // The context menu that opens takes the release, as on the desktop.
      {"right", MBT_RIGHT, R"(["mousedown 2 50,60","contextmenu 2 50,60"])"},
  };
  CefRefPtr<CefBrowser> browser = Open(std::string(kArea) + kListeners);
  ASSERT_TRUE(browser);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Empties the array in place, so the listeners go on filling the same one.
    client_->Evaluate("heard.length = 0");
    Click(browser, 50, 60, c.button);
    // Enter and leave events are filtered out because they depend on where the pointer was before:
    // the first click enters the area, and the next ones find it already there.
    EXPECT_EQ(Eventually("JSON.stringify(heard.filter(e => !/^mouse(enter|leave)/.test(e)))", c.heard), c.heard);
  }
  // Outside the area the page hears nothing of it, once a click inside
  // after it has been heard.
  client_->Evaluate("heard.length = 0");
  // At (250, 160) the click is right of and below the area. The click inside that follows marks
  // the moment when this one must have been handled too.
  Click(browser, 250, 160);
  Click(browser, 60, 70);
  const char* inside = R"(["mousedown 0 60,70","mouseup 0 60,70","click 0 60,70"])";
  EXPECT_EQ(Eventually("JSON.stringify(heard.filter(e => !/^mouse(enter|leave)/.test(e)))", inside), inside);
}

TEST_F(WindowlessTest, TwoQuickClicksAreADoubleClickAndClicksApartAreNot) {
  CefRefPtr<CefBrowser> browser = Open(std::string(kArea) + kListeners);
  ASSERT_TRUE(browser);
  Click(browser, 50, 60, MBT_LEFT, 1);
  Click(browser, 50, 60, MBT_LEFT, 2);
  EXPECT_EQ(Eventually("heard.filter(e => e.startsWith('dblclick')).length", "1"), "1");
  client_->Evaluate("heard.length = 0");
  // A single click with a count of 1, well away from the last pair, so it must not be joined to
  // them.
  Click(browser, 150, 100);
  EXPECT_EQ(Eventually("heard.filter(e => e.startsWith('click')).length", "1"), "1");
  // Read after the click has been heard. A dblclick would follow its click directly, so it would
  // be in the list by now.
  EXPECT_EQ(client_->Evaluate("heard.filter(e => e.startsWith('dblclick')).length"), "0");
}

TEST_F(WindowlessTest, MovesEnterTheElementsUnderThemAndALeaveLeavesThePage) {
  CefRefPtr<CefBrowser> browser = Open(std::string(kArea) + kListeners);
  ASSERT_TRUE(browser);
  // Starts outside the area, so the next move crosses its edge and gives exactly one mouseenter.
  browser->GetHost()->SendMouseMoveEvent(At(5, 5), false);
  browser->GetHost()->SendMouseMoveEvent(At(40, 50), false);
  EXPECT_EQ(Eventually("JSON.stringify(heard)", R"(["mouseenter"])"), R"(["mouseenter"])");
  // The point is the same as before. The leave has to come from the flag, which says that the
  // pointer left the view, and not from the position.
  browser->GetHost()->SendMouseMoveEvent(At(40, 50), true);
  const char* left = R"(["mouseenter","mouseleave"])";
  EXPECT_EQ(Eventually("JSON.stringify(heard)", left), left);
}

TEST_F(WindowlessTest, TheWheelScrollsThePageTheFrameworksWay) {
  CefRefPtr<CefBrowser> browser = Open("<div style='height:3000px;width:3000px'></div>");
  ASSERT_TRUE(browser);
  // The framework's negative deltas scroll down and to the right. On a busy
  // machine WebKit can drop a wheel that comes before it scrolls the new
  // page at all; a person turns the wheel again.
  bool scrolled = false;
  for (int turn = 0; turn < 3 && !scrolled; ++turn) {
    // The horizontal delta comes before the vertical one. Up to three turns are tried, each given
    // four seconds, and the loop stops once the page has scrolled.
    browser->GetHost()->SendMouseWheelEvent(At(100, 100), 0, -240);
    scrolled = RunMainLoopUntil([&] { return client_->Evaluate("scrollY > 0") == "true"; }, std::chrono::seconds(4));
  }
  EXPECT_TRUE(scrolled);
  EXPECT_EQ(client_->Evaluate("scrollX"), "0");
  browser->GetHost()->SendMouseWheelEvent(At(100, 100), -240, 0);
  EXPECT_EQ(Eventually("scrollX > 0", "true"), "true");
  // The turns before add up to 720 at most, so 4800 the other way is more than enough and the page
  // stops at its top.
  browser->GetHost()->SendMouseWheelEvent(At(100, 100), 0, 4800);
  EXPECT_EQ(Eventually("scrollY", "0"), "0");
}

TEST_F(WindowlessTest, ALostCaptureEndsADragTheHostHadBegun) {
  CefRefPtr<CefBrowser> browser = Open(
      "<p style='font-size:30px;margin:0'>one two three four five six</p>"
      "<script>window.moves = 0; document.addEventListener('mousemove', e => moves = e.clientX);</script>");
  ASSERT_TRUE(browser);
  const struct {
    const char* name;
    // Both cases send the same kind of press and moves. The held one proves that they do select
    // text, without which the empty selection in the lost case would mean nothing.
    bool capture_lost;
    const char* selected;
  } cases[] = {{"held", false, "true"}, {"lost", true, "false"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Despite its name, `moves` holds the x of the last move heard. It is reset so that the 200
    // left by the first case cannot end the second case's wait.
    client_->Evaluate("getSelection().removeAllRanges(), moves = 0");
    // Far enough from the last press to start a new selection.
    browser->GetHost()->SendMouseClickEvent(At(c.capture_lost ? 8 : 5, 15), MBT_LEFT, false, 1);
    // Comes between the press and the moves. The engine must then treat the button as released,
    // although the moves still carry its flag.
    if (c.capture_lost)
      browser->GetHost()->SendCaptureLostEvent();
    for (int x = 20; x <= 200; x += 20) {
      CefMouseEvent move = At(x, 15);
      move.modifiers = EVENTFLAG_LEFT_MOUSE_BUTTON;
      browser->GetHost()->SendMouseMoveEvent(move, false);
    }
    // The last move has been heard before the selection is read.
    EXPECT_EQ(Eventually("moves", "200"), "200");
    // Asks for more than three characters instead of an exact text, because how much 200 pixels
    // cover depends on the font.
    EXPECT_EQ(client_->Evaluate("String(getSelection()).length > 3"), c.selected);
    // Releases the button in both cases, so that the next one does not begin with it held.
    browser->GetHost()->SendMouseClickEvent(At(200, 15), MBT_LEFT, true, 1);
  }
}

TEST_F(WindowlessTest, AnOpenSelectIsAPaintedPopupWhoseRowsChooseTheOption) {
  CefRefPtr<CefBrowser> browser = Open(
      "<select id=s style='position:absolute;left:10px;top:10px;width:120px;height:24px'>"
      "<option>a</option><option>b</option><option>c</option></select>"
      "<script>s.onchange = () => document.title = 'changed ' + s.value;</script>");
  ASSERT_TRUE(browser);
  Click(browser, 50, 20);
  ASSERT_TRUE(client_->WaitFor("popup shown"));
  // The list's place is in view coordinates, so clicks on its rows go through the same mouse calls
  // as the page. With a height of 60, for example, the click below falls at y 64, and the second
  // row runs from 54 to 74.
  const CefRect popup = client_->popup_rect;
  EXPECT_EQ(popup.x, 10);
  // The list opens at the lower edge of the select: its top at 10 plus its height of 24.
  EXPECT_EQ(popup.y, 34);
  EXPECT_EQ(popup.width, 120);
  EXPECT_GT(popup.height, 0);
  // At the default scale, the popup's paint has the same size as its rectangle. It arrives as a
  // paint of its own type, apart from the view's.
  EXPECT_TRUE(client_->WaitForPaint(
      [&](const Paint& p) { return p.type == PET_POPUP && p.width == popup.width && p.height == popup.height; }));
  // The second of the three rows.
  Click(browser, 40, popup.y + popup.height / 2);
  EXPECT_TRUE(client_->WaitFor("title changed b"));
  EXPECT_TRUE(client_->WaitFor("popup hidden"));

  // A click elsewhere closes the list and chooses nothing.
  client_->Clear();
  // The client was cleared just before, so the waits from here on cannot be met by the first
  // list's messages.
  Click(browser, 50, 20);
  ASSERT_TRUE(client_->WaitFor("popup shown"));
  Click(browser, 250, 180);
  EXPECT_TRUE(client_->WaitFor("popup hidden"));
  // Still the option chosen from the first list, as the click outside the second one picked
  // nothing.
  EXPECT_EQ(client_->Evaluate("s.value"), "b");
}

TEST_F(WindowlessTest, TheHostsInputMethodComposesInTheFocusedFieldAndCommits) {
  CefRefPtr<CefBrowser> browser = Open(
      "<input id=field style='position:absolute;left:10px;top:40px' autofocus>"
      "<script>field.addEventListener('compositionend', e => document.title = 'composed ' + e.data);</script>");
  ASSERT_TRUE(browser);
  // The view needs focus before composing, as a composition goes to the field that has it.
  browser->GetHost()->SendFocusEvent(true);
  EXPECT_EQ(Eventually("document.activeElement.id", "field"), "field");
  CefRefPtr<CefBrowserHost> host = browser->GetHost();
  // The empty range means that no existing text is replaced. The last range puts the caret after
  // both letters, at 2.
  host->ImeSetComposition(u"ni", {}, CefRange(), CefRange(2, 2));
  // While composing, the field holds the composition, and the host hears
  // where its characters are.
  EXPECT_EQ(Eventually("field.value", "ni"), "ni");
  EXPECT_TRUE(RunMainLoopUntil([&] { return !client_->composition_ranges.empty(); }, std::chrono::seconds(10)));
  // The check before this does not stop the test when it fails, and back() on an empty vector
  // would be undefined.
  if (!client_->composition_ranges.empty()) {
    // Covers both letters of the composition, from 0 up to but not including 2.
    EXPECT_EQ(client_->composition_ranges.back(), CefRange(0, 2));
    ASSERT_EQ(client_->composition_bounds.size(), 1u);
    // The field's top is at 40 in the view, so characters reported in view coordinates cannot lie
    // above that.
    EXPECT_GE(client_->composition_bounds[0].y, 40);
  }
  // The committed character replaces the two letters composed so far. The field must end up with
  // it alone.
  host->ImeCommitText(u"你", CefRange(), 0);
  EXPECT_TRUE(client_->WaitFor("title composed 你"));
  EXPECT_EQ(client_->Evaluate("field.value"), "你");

  // A composition given up leaves the field as it was; one finished keeps
  // its text.
  host->ImeSetComposition(u"hao", {}, CefRange(), CefRange(3, 3));
  EXPECT_EQ(Eventually("field.value", "你hao"), "你hao");
  // Takes back the uncommitted letters and leaves the character committed earlier.
  host->ImeCancelComposition();
  EXPECT_EQ(Eventually("field.value", "你"), "你");
  host->ImeSetComposition(u"hao", {}, CefRange(), CefRange(3, 3));
  EXPECT_EQ(Eventually("field.value", "你hao"), "你hao");
  // Unlike a cancel, this turns the current composition into ordinary text, so compositionend
  // carries "hao".
  host->ImeFinishComposingText(false);
  EXPECT_TRUE(client_->WaitFor("title composed hao"));
  EXPECT_EQ(client_->Evaluate("field.value"), "你hao");
}

// X's keycode of a key the display's keyboard has.
int KeycodeOf(unsigned keyval) {
  // GDK allocates this array and the caller frees it. It stays null when no key is found, which
  // g_free accepts.
  GdkKeymapKey* keys = nullptr;
  gint count = 0;
  int keycode = 0;
  // The first entry found is used, though several keys may give the same value. The result stays 0
  // if there is none, which cannot be mistaken for a key because X's keycodes start at 8.
  if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(gdk_display_get_default()), keyval, &keys, &count) &&
      count > 0)
    keycode = static_cast<int>(keys[0].keycode);
  g_free(keys);
  return keycode;
}

TEST_F(WindowlessTest, AKeyGivenByItsNativeCodeAloneIsTheKeyThatCodeStandsFor) {
  CefRefPtr<CefBrowser> browser = Open("<input id=field autofocus>");
  ASSERT_TRUE(browser);
  browser->GetHost()->SendFocusEvent(true);
  EXPECT_EQ(Eventually("document.activeElement.id", "field"), "field");
  const struct {
    unsigned keyval;
    uint32_t modifiers;
  } keys[] = {
      {GDK_KEY_a, 0},
      {GDK_KEY_a, EVENTFLAG_SHIFT_DOWN},
      // The keypad's middle key types its digit with Num Lock only.
      {GDK_KEY_KP_5, EVENTFLAG_IS_KEY_PAD | EVENTFLAG_NUM_LOCK_ON},
      {GDK_KEY_KP_5, EVENTFLAG_IS_KEY_PAD},
      {GDK_KEY_BackSpace, 0},
  };
  for (const auto& key : keys) {
    CefKeyEvent event;
    event.type = KEYEVENT_KEYDOWN;
    // The character and the other key code are left unset, so what is typed has to be worked out
    // from this code and the modifiers.
    event.native_key_code = KeycodeOf(key.keyval);
    // Stops the test on a keyboard without the key, since the final text depends on the whole
    // sequence.
    ASSERT_NE(event.native_key_code, 0);
    event.modifiers = key.modifiers;
    browser->GetHost()->SendKeyEvent(event);
    event.type = KEYEVENT_KEYUP;
    browser->GetHost()->SendKeyEvent(event);
  }
  // The keys give "a", then "aA", then "aA5". The keypad key without Num Lock types nothing, and
  // the backspace removes the 5. Had that key typed a second digit, "aA5" would be left.
  EXPECT_EQ(Eventually("field.value", "aA"), "aA");
}

TEST_F(WindowlessTest, TheCursorFollowsWhatThePointerIsOver) {
  CefRefPtr<CefBrowser> browser = Open(
      "<div style='cursor:pointer;height:50px'></div><div style='cursor:crosshair;height:50px'></div>"
      "<input style='display:block;height:50px'>");
  ASSERT_TRUE(browser);
  const struct {
    // The middle of a strip: each element is 50 high, so 25, 75 and 125 fall in the first, second
    // and third. The last case goes back to the first, to show that a cursor seen before is
    // reported again.
    int y;
    CursorType type;
  } cases[] = {{25, CT_HAND}, {75, CT_CROSS}, {125, CT_IBEAM}, {25, CT_HAND}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.y);
    // Cleared before the move, so that a cursor from the case before cannot meet this wait.
    client_->cursors.clear();
    browser->GetHost()->SendMouseMoveEvent(At(20, c.y), false);
    EXPECT_TRUE(RunMainLoopUntil([&] { return !client_->cursors.empty() && client_->cursors.back() == c.type; },
                                 std::chrono::seconds(5)));
  }
  // A browser told not to change the cursor keeps its client out of it.
  browser->GetHost()->SetMouseCursorChangeDisabled(true);
  // The pointer was last over the hand strip, so the move to the crosshair would otherwise report
  // a new cursor.
  client_->cursors.clear();
  browser->GetHost()->SendMouseMoveEvent(At(20, 75), false);
  // The value does not matter. Asking the page after the move gives the move a turn to be handled
  // before the list is checked.
  client_->Evaluate("0");
  EXPECT_TRUE(client_->cursors.empty());
}

TEST_F(WindowlessTest, FocusComesAndGoesAsTheHostSays) {
  CefRefPtr<CefBrowser> browser = Open("<input id=field autofocus>");
  ASSERT_TRUE(browser);
  browser->GetHost()->SendFocusEvent(true);
  // Polled because the page learns of the focus some time after the call. hasFocus() speaks for
  // the document as a whole, not for the field in it.
  EXPECT_TRUE(RunMainLoopUntil([&] { return client_->Evaluate("document.hasFocus()") == "true"; }));
  browser->GetHost()->SendFocusEvent(false);
  EXPECT_TRUE(RunMainLoopUntil([&] { return client_->Evaluate("document.hasFocus()") == "false"; }));
}

}  // namespace
