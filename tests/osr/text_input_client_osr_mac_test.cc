// What the windowless view's text-input client sends the browser host for
// each thing the input method does, recorded by a host of the test's: the
// engine takes a composition's underlines without showing them, and types
// a key from its press alone, so no page shows these.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <pango/pango.h>

#include <string>
#include <vector>

#include "include/cef_client.h"
#include "include/cef_extension.h"
#include "include/cef_request_context.h"
#include "osr/text_input_client_osr_mac.h"
#include "tests/support/stub_frame.h"

namespace {

using platform::desktop::kNotFound;
using platform::desktop::Range;

// X's keycode of the keypad's middle key on the display's keyboard.
constexpr int kKeypadMiddleKey = 84;

// Writes the key and input method calls down as text, in one list, so that a test compares their
// order and arguments at once. The other methods do nothing or return a fixed value, and leave no
// trace in the list.
class RecordingHost : public CefBrowserHost {
 public:
  std::vector<std::string> calls;
  // Those of the latest ImeSetComposition only; Calls() doesn't clear them.
  std::vector<CefCompositionUnderline> underlines;

  void SendKeyEvent(const CefKeyEvent& event) override {
    // The type is the enum's number: 1 is KEYEVENT_KEYDOWN and 3 is KEYEVENT_CHAR, so the press of
    // an "a" reads "key 1 97" and its character "key 3 97".
    calls.push_back("key " + std::to_string(event.type) + " " + std::to_string(event.character));
  }
  void ImeSetComposition(const CefString& text, const std::vector<CefCompositionUnderline>& set,
                         const CefRange& replacement, const CefRange& selection) override {
    underlines = set;
    // The text comes first, then the replaced range, then the selection, both as from and to. A
    // replacement of -1,-1 means that none was given.
    calls.push_back("compose " + text.ToString() + " " + std::to_string(replacement.from) + "," +
                    std::to_string(replacement.to) + " " + std::to_string(selection.from) + "," +
                    std::to_string(selection.to));
  }
  void ImeCommitText(const CefString& text, const CefRange& replacement, int) override {
    // The cursor position, the last argument, is left out of the record.
    calls.push_back("commit " + text.ToString() + " " + std::to_string(replacement.from) + "," +
                    std::to_string(replacement.to));
  }
  void ImeFinishComposingText(bool) override { calls.push_back("finish"); }
  void ImeCancelComposition() override { calls.push_back("cancel"); }

  CefRefPtr<CefBrowser> GetBrowser() override { return nullptr; }
  void CloseBrowser(bool) override {}
  void SetFocus(bool) override {}
  CefWindowHandle GetWindowHandle() override { return nullptr; }
  CefWindowHandle GetOpenerWindowHandle() override { return nullptr; }
  CefRefPtr<CefClient> GetClient() override { return nullptr; }
  CefRefPtr<CefRequestContext> GetRequestContext() override { return nullptr; }
  double GetZoomLevel() override { return 0; }
  void SetZoomLevel(double) override {}
  void Print() override {}
  void PrintToPDF(const CefString&, const CefPdfPrintSettings&, CefRefPtr<CefPdfPrintCallback>) override {}
  void RunFileDialog(FileDialogMode, const CefString&, const CefString&, const std::vector<CefString>&, int,
                     CefRefPtr<CefRunFileDialogCallback>) override {}
  CefRefPtr<CefExtension> GetExtension() override { return nullptr; }
  void ShowDevTools(const CefWindowInfo&, CefRefPtr<CefClient>, const CefBrowserSettings&, const CefPoint&) override {}
  void CloseDevTools() override {}
  bool HasDevTools() override { return false; }
  void SetMouseCursorChangeDisabled(bool) override {}
  bool IsMouseCursorChangeDisabled() override { return false; }
  bool IsWindowRenderingDisabled() override { return true; }
  void WasResized() override {}
  void WasHidden(bool) override {}
  void NotifyScreenInfoChanged() override {}
  void NotifyMoveOrResizeStarted() override {}
  int GetWindowlessFrameRate() override { return 30; }
  void SetWindowlessFrameRate(int) override {}
  void SetAccessibilityState(cef_state_t) override {}
  void SetAutoResizeEnabled(bool, const CefSize&, const CefSize&) override {}
  void Invalidate(PaintElementType) override {}
  void SendMouseClickEvent(const CefMouseEvent&, MouseButtonType, bool, int) override {}
  void SendMouseMoveEvent(const CefMouseEvent&, bool) override {}
  void SendMouseWheelEvent(const CefMouseEvent&, int, int) override {}
  void SendFocusEvent(bool) override {}
  void DragTargetDragEnter(CefRefPtr<CefDragData>, const CefMouseEvent&, cef_drag_operations_mask_t) override {}
  void DragTargetDragOver(const CefMouseEvent&, cef_drag_operations_mask_t) override {}
  void DragTargetDragLeave() override {}
  void DragTargetDrop(const CefMouseEvent&) override {}
  void DragSourceEndedAt(int, int, cef_drag_operations_mask_t) override {}
  void DragSourceSystemDragEnded() override {}
  void SendCaptureLostEvent() override {}

 private:
  IMPLEMENT_REFCOUNTING(RecordingHost);
};

// Hands out the same host on each GetHost, so whatever the client sends gathers where the tests
// can read it.
class HostBrowser : public test_support::StubBrowser {
 public:
  HostBrowser() : StubBrowser(1), host_(new RecordingHost) {}
  CefRefPtr<CefBrowserHost> GetHost() override { return host_; }
  bool HasDocument() override { return true; }
  CefRefPtr<CefFrame> GetMainFrame() override { return nullptr; }
  CefRefPtr<CefFrame> GetFocusedFrame() override { return nullptr; }
  CefRefPtr<CefFrame> GetFrame(int64_t) override { return nullptr; }
  size_t GetFrameCount() override { return 0; }
  void GetFrameIdentifiers(std::vector<int64_t>&) override {}
  bool SendProcessMessage(CefProcessId, CefRefPtr<CefProcessMessage>) override { return false; }

  CefRefPtr<RecordingHost> host_;

 private:
  IMPLEMENT_REFCOUNTING(HostBrowser);
};

// The client under test gets its browser from given_, which a test may change at any time, while
// browser_ keeps the recording host alive. A test acts as the input method through client_, either
// inside KeyDown or on its own, and then reads the outcome with Calls().
class TextInputClientTest : public testing::Test {
 protected:
  // Which key a keycode is the display's keyboard says.
  void SetUp() override { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)); }

  // One key down, with what the input method does while it reads the key.
  void KeyDown(const CefKeyEvent& key, const std::function<void()>& input_method = [] {}) {
    // The two calls bracket the input method's work. What it inserts or marks between them is held
    // back until the second call, which weighs it with the key to choose between key events, a
    // commit and a composition.
    client_.HandleKeyEventBeforeTextInputClient(platform::desktop::Event());
    input_method();
    client_.HandleKeyEventAfterTextInputClient(key);
  }
  std::vector<std::string> Calls() {
    std::vector<std::string> calls;
    // Swapping empties the host's list, so each check sees only what was sent since the one
    // before.
    calls.swap(browser_->host_->calls);
    return calls;
  }

  CefRefPtr<HostBrowser> browser_ = new HostBrowser;
  CefRefPtr<CefBrowser> given_ = browser_.get();
  // Reads given_ on each call and keeps no copy. It is declared last because members are built in
  // order and given_ is filled from browser_.
  client::CefTextInputClientOSRMac client_{[this] { return given_; }};
};

CefKeyEvent Key(char16_t character, uint32_t modifiers = 0, int native_key_code = 38) {
  CefKeyEvent key;
  key.character = key.unmodified_character = character;
  key.modifiers = modifiers;
  key.native_key_code = native_key_code;
  return key;
}

// The length is in UTF-8 bytes: "a" has one and goes as a press and a character, "é" has two and
// goes as a commit with no key event. The keypad's middle key without text sends its press alone,
// while another key without text sends both events.
TEST_F(TextInputClientTest, AKeyIsSentAsItsEventsUnlessItsTextIsMoreThanOneByte) {
  const struct {
    const char* name;
    CefKeyEvent key;
    std::string committed;  // By the input method while the key was read.
    std::vector<std::string> calls;
  } cases[] = {
      {"a letter", Key(u'a'), "a", {"key 1 97", "key 3 97"}},
      {"a key without text", Key(0), "", {"key 1 0", "key 3 0"}},
      {"a letter beyond ASCII", Key(u'é'), "é", {"commit é -1,-1"}},
      {"the keypad's clear key", Key(0, EVENTFLAG_IS_KEY_PAD, kKeypadMiddleKey), "", {"key 1 0"}},
      {"the keypad's 5", Key(u'5', EVENTFLAG_IS_KEY_PAD | EVENTFLAG_NUM_LOCK_ON, kKeypadMiddleKey), "5",
       {"key 1 53", "key 3 53"}},
  };
  for (const auto& c : cases) {
    // One client serves all the cases in turn, so text left over from one key would show up in the
    // next one's calls.
    KeyDown(c.key, [&] {
      if (!c.committed.empty())
        client_.insertText(c.committed, Range{kNotFound, 0});
    });
    EXPECT_EQ(Calls(), c.calls) << c.name;
  }
}

TEST_F(TextInputClientTest, ACompositionGoesAsItGrowsAndEndsWithItsTextOrAsTheInputMethodEndsIt) {
  // Range holds a location and a length, CefRange a start and an end, so the caret {1, 0} after
  // the "n" arrives as 1,1. The kNotFound replacement arrives as -1,-1.
  KeyDown(Key(u'n'), [&] { client_.setMarkedText("n", nullptr, Range{1, 0}, Range{kNotFound, 0}); });
  EXPECT_EQ(Calls(), std::vector<std::string>({"compose n -1,-1 1,1"}));
  // Without attributes the whole text gets one thin black underline, here from 0 to 1.
  ASSERT_EQ(browser_->host_->underlines.size(), 1u);
  EXPECT_EQ(browser_->host_->underlines[0].range, CefRange(0, 1));
  EXPECT_EQ(browser_->host_->underlines[0].color, 0xFF000000u);
  EXPECT_EQ(browser_->host_->underlines[0].thick, 0);
  EXPECT_TRUE(client_.hasMarkedText());
  // The committing key: the whole text, then the composition is over.
  KeyDown(Key(u' '), [&] { client_.insertText("你", Range{kNotFound, 0}); });
  // The space isn't sent as a key, since it produced text of three bytes. The order matters too:
  // commit first, then cancel.
  EXPECT_EQ(Calls(), std::vector<std::string>({"commit 你 -1,-1", "cancel"}));
  EXPECT_FALSE(client_.hasMarkedText());
  // Ended by the input method itself during a key.
  KeyDown(Key(u'n'), [&] { client_.setMarkedText("n", nullptr, Range{1, 0}, Range{kNotFound, 0}); });
  // Drops the compose call, so that the next check sees only what unmarkText causes.
  Calls();
  KeyDown(Key(0), [&] { client_.unmarkText(); });
  EXPECT_EQ(Calls(), std::vector<std::string>({"finish"}));
}

TEST_F(TextInputClientTest, TheInputMethodActingOnItsOwnReachesTheBrowserAtOnce) {
  // No KeyDown surrounds these calls, so nothing is held back. The caret is at 1 after "你", though
  // the character takes three bytes.
  client_.setMarkedText("你", nullptr, Range{1, 0}, Range{kNotFound, 0});
  EXPECT_EQ(Calls(), std::vector<std::string>({"compose 你 -1,-1 1,1"}));
  client_.unmarkText();
  EXPECT_EQ(Calls(), std::vector<std::string>({"finish"}));
  client_.insertText("好", Range{2, 1});
  // Location 2 and length 1 become from 2 to 2 + 1 = 3.
  EXPECT_EQ(Calls(), std::vector<std::string>({"commit 好 2,3"}));
}

TEST_F(TextInputClientTest, AnAttributedCompositionIsUnderlinedWhereItsRunsAreUnderlined) {
  // 你 (three bytes) single, 好 double in orange, 们 not underlined, then a
  // run marked as without underline.
  const std::string text = "你好们x";
  PangoAttrList* attributes = pango_attr_list_new();
  // Pango gives a new attribute the whole text as its range, so the bounds are set before it goes
  // in. The list takes ownership of the attribute, which is why none is freed here.
  auto span = [&](PangoAttribute* attribute, guint start, guint end) {
    attribute->start_index = start;
    attribute->end_index = end;
    pango_attr_list_insert(attributes, attribute);
  };
  span(pango_attr_underline_new(PANGO_UNDERLINE_SINGLE), 0, 3);
  span(pango_attr_underline_new(PANGO_UNDERLINE_DOUBLE), 3, 6);
  // A second attribute over the same bytes as the double underline; the two have to come out as
  // one underline with both properties.
  span(pango_attr_underline_color_new(0xFFFF, 0x8000, 0), 3, 6);
  span(pango_attr_underline_new(PANGO_UNDERLINE_NONE), 9, 10);
  // Four characters but ten bytes (3 + 3 + 3 + 1): the caret counts characters, while the
  // attributes count bytes.
  client_.setMarkedText(text, attributes, Range{4, 0}, Range{kNotFound, 0});
  pango_attr_list_unref(attributes);
  const std::vector<CefCompositionUnderline>& underlines = browser_->host_->underlines;
  // "们" has no underline attribute and "x" has one that says none, so neither adds an entry.
  ASSERT_EQ(underlines.size(), 2u);
  EXPECT_EQ(underlines[0].range, CefRange(0, 1));
  EXPECT_EQ(underlines[0].color, 0xFF000000u);
  EXPECT_EQ(underlines[0].thick, 0);
  // Bytes 3 to 6 are the second character, hence 1 to 2.
  EXPECT_EQ(underlines[1].range, CefRange(1, 2));
  // Pango's colour parts have 16 bits and the high byte of each is kept: 0xFFFF gives FF, 0x8000
  // gives 80 and 0 gives 00, under an opaque alpha of FF.
  EXPECT_EQ(underlines[1].color, 0xFFFF8000u);
  EXPECT_EQ(underlines[1].thick, 1);
}

TEST_F(TextInputClientTest, TheCompositionsPlaceIsWhereTheBrowserSaysItsCharactersAre) {
  // Before there is any composition, both ranges have to say so with kNotFound and not with 0,
  // which would be a real place.
  EXPECT_EQ(client_.selectedRange().location, kNotFound);
  EXPECT_EQ(client_.markedRange().location, kNotFound);
  // One rectangle for each character: 5 is at x 10 and 6 at x 18. The marking that follows must
  // keep this range.
  client_.ChangeCompositionRange(CefRange(5, 7), {CefRect(10, 20, 8, 16), CefRect(18, 20, 9, 16)});
  client_.setMarkedText("ab", nullptr, Range{1, 0}, Range{kNotFound, 0});
  EXPECT_EQ(client_.markedRange().location, 5u);
  EXPECT_EQ(client_.markedRange().length, 2u);
  // A selection of no length is none.
  EXPECT_EQ(client_.selectedRange().location, kNotFound);
  Range actual;
  // A location of kNotFound falls back to the composition's first character.
  platform::desktop::Rect rect = client_.firstViewRectForCharacterRange(Range{kNotFound, 0}, &actual);
  EXPECT_EQ(rect.origin.x, 10);
  EXPECT_EQ(rect.size.width, 8);
  EXPECT_EQ(actual.location, 0u);
  // Character 6 is at 6 - 5 = 1 in the list, so the second rectangle is the answer. The actual
  // range counts from the start of the composition too, hence 1 and not 6.
  rect = client_.firstViewRectForCharacterRange(Range{6, 1}, &actual);
  EXPECT_EQ(rect.origin.x, 18);
  EXPECT_EQ(actual.location, 1u);
  EXPECT_EQ(actual.length, 1u);
  // Past the last character: nowhere.
  rect = client_.firstViewRectForCharacterRange(Range{9, 0}, nullptr);
  // 9 - 5 = 4 lies beyond the two rectangles, so the result is an empty one. The null shows that
  // the actual range may be left out.
  EXPECT_EQ(rect.origin.x, 0);
  EXPECT_EQ(rect.size.width, 0);
}

TEST_F(TextInputClientTest, TheBrowserIsAskedForOnEachUseAndNoneAfterDetach) {
  given_ = nullptr;
  // With no browser the text is dropped, not kept for later: only "b" is seen below.
  client_.insertText("a", Range{kNotFound, 0});
  given_ = browser_.get();
  client_.insertText("b", Range{kNotFound, 0});
  EXPECT_EQ(Calls(), std::vector<std::string>({"commit b -1,-1"}));
  // given_ still holds a browser here, so the silence that follows comes from detach alone, both
  // for a lone insert and for a whole key.
  client_.detach();
  client_.insertText("c", Range{kNotFound, 0});
  KeyDown(Key(u'd'), [&] { client_.insertText("d", Range{kNotFound, 0}); });
  EXPECT_TRUE(Calls().empty());
}

}  // namespace
