// The keyboard and the desktop's input method of the windowless window: real
// X keys typed into the window reach the focused field of the page the
// browser draws off the screen, as its key listeners and its value show.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "osr/browser_opengl_view.h"
#include "tests/osr/osr_window_fixture.h"
#include "tests/support/display_tools.h"
#include "tests/support/scoped_env.h"
#include "tests/support/wait_until.h"

namespace {


// The page notes what its field hears in its title, one word each: the keys
// going down and up, the field's value after each input, and compositions.
constexpr char kFieldPage[] =
    "<html><body><input id=field autofocus><script>"
    "var log = ['ready'];"
    "function note(word) { log.push(word); document.title = log.join(' '); }"
    "document.title = 'ready';"
    "onfocus = () => note('focus');"
    "field.onkeydown = e => { note('down:' + e.key); if (e.location == 3) note('keypad:' + e.code); };"
    "field.onkeyup = e => note('up:' + e.key);"
    "field.oninput = () => note('value:' + field.value);"
    "field.addEventListener('compositionstart', () => note('compositionstart'));"
    "field.addEventListener('compositionend', e => note('compositionend:' + e.data));"
    "</script></body></html>";

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string word; in >> word;)
    words.push_back(word);
  return words;
}

bool Type(std::vector<std::string> argv) {
  argv.insert(argv.begin(), "xdotool");
  return test_support::RunTool(argv).has_value();
}

class BrowserOpenGLViewKeysTest : public osr_test::OsrWindowTest {
 protected:
  void SetUp() override {
    OsrWindowTest::SetUp();
    http_.Set("/field.html", {200, "text/html", kFieldPage});
  }

  // A titled window (one that takes the keyboard) with the browser window
  // over its content, and the field focused; `before_browser` runs once the
  // view is there and before its browser is.
  void Open(const std::function<void()>& before_browser = [] {}) {
    OsrWindowTest::Open("/field.html", platform::desktop::kWindowStyleMaskTitled, before_browser);
    browser_window_->SetFocus(true);
    ASSERT_TRUE(test_support::RunMainLoopUntil([&] { return Saw("focus"); }));
    // The keys go to the window that has the display's keyboard, which a
    // busy window manager hands over a while after it was asked.
    ASSERT_TRUE(test_support::RunMainLoopUntil([&] { return window_->isKeyWindow(); }));
  }

  client::BrowserOpenGLView* View() {
    return static_cast<client::BrowserOpenGLView*>(browser_window_->GetWindowHandle());
  }

  std::vector<std::string> Log() const { return Words(recorder_.title()); }
  bool Saw(const std::string& word) const {
    for (const std::string& seen : Log()) {
      if (seen == word)
        return true;
    }
    return false;
  }
  // The field's value as the page last noted it.
  std::string Value() const {
    std::string value;
    for (const std::string& word : Log()) {
      if (word.rfind("value:", 0) == 0)
        value = word.substr(6);
    }
    return value;
  }
  bool WaitForValue(const std::string& value) {
    return test_support::RunMainLoopUntil([&] { return Value() == value; });
  }

  // GTK's own input method, whatever the desktop has.
  test_support::ScopedEnv input_method_{"GTK_IM_MODULE", "gtk-im-context-simple"};
};

TEST_F(BrowserOpenGLViewKeysTest, TypedKeysEditTheFocusedFieldAndItsListenersHearThemGoDownAndUp) {
  Open();
  ASSERT_TRUE(Type({"type", "--delay", "30", "ab"}));
  ASSERT_TRUE(Type({"key", "--delay", "30", "BackSpace", "shift+b", "Left", "x"}));
  EXPECT_TRUE(test_support::RunMainLoopUntil([&] { return Saw("up:x"); })) << recorder_.title();
  EXPECT_EQ(Value(), "axB");
  for (const char* word : {"down:a", "up:a", "down:Backspace", "up:Backspace", "down:B", "down:ArrowLeft"})
    EXPECT_TRUE(Saw(word)) << word << " in " << recorder_.title();
}

TEST_F(BrowserOpenGLViewKeysTest, AModifierGoingDownSendsNothingAndItsReleaseAKeyUp) {
  Open();
  ASSERT_TRUE(Type({"keydown", "shift", "keyup", "shift", "key", "z"}));
  ASSERT_TRUE(test_support::RunMainLoopUntil([&] { return Saw("up:z"); })) << recorder_.title();
  EXPECT_TRUE(Saw("up:Shift")) << recorder_.title();
  EXPECT_FALSE(Saw("down:Shift")) << recorder_.title();
}

TEST_F(BrowserOpenGLViewKeysTest, CapsLockSendsAKeyUpOnlyAsItTurnsOff) {
  Open();
  ASSERT_TRUE(Type({"key", "--delay", "30", "Caps_Lock", "a", "Caps_Lock", "b"}));
  ASSERT_TRUE(test_support::RunMainLoopUntil([&] { return Saw("up:b"); })) << recorder_.title();
  EXPECT_EQ(Value(), "Ab");
  const std::vector<std::string> log = Log();
  EXPECT_EQ(std::count(log.begin(), log.end(), "up:CapsLock"), 1) << recorder_.title();
  EXPECT_FALSE(Saw("down:CapsLock")) << recorder_.title();
}

TEST_F(BrowserOpenGLViewKeysTest, TheKeypadsDigitsTypeAndItsClearKeyTypesNothing) {
  Open();
  // Num Lock off: the keypad's middle key clears; xdotool turns Num Lock on
  // for the keypad's 5.
  ASSERT_TRUE(Type({"key", "--delay", "30", "KP_Begin", "z", "KP_5"}));
  ASSERT_TRUE(WaitForValue("z5")) << recorder_.title();
  const std::vector<std::string> log = Log();
  const std::vector<std::string> typed(log.begin() + 3, log.end());
  // The clear key goes down on the keypad, and the next key is the z.
  ASSERT_GE(typed.size(), 4u) << recorder_.title();
  EXPECT_EQ(typed[1], "keypad:Numpad5") << recorder_.title();
  EXPECT_EQ(typed[3], "down:z") << recorder_.title();
  EXPECT_EQ(std::count(log.begin(), log.end(), "keypad:Numpad5"), 2) << recorder_.title();
}

TEST_F(BrowserOpenGLViewKeysTest, ALetterBeyondAsciiFromOneKeyIsCommittedAsTextNotTypedAsAKey) {
  Open();
  // A key of the keyboard's own that types é.
  ASSERT_TRUE(test_support::RunTool({"xmodmap", "-e", "keycode 49 = eacute Eacute"}));
  ASSERT_TRUE(Type({"key", "eacute"}));
  ASSERT_TRUE(WaitForValue("é")) << recorder_.title();
  ASSERT_TRUE(Type({"key", "z"}));
  ASSERT_TRUE(WaitForValue("éz")) << recorder_.title();
  EXPECT_FALSE(Saw("down:é")) << recorder_.title();
}

TEST_F(BrowserOpenGLViewKeysTest, TheInputMethodsOwnCommitOutsideAKeyReachesTheFieldAtOnce) {
  Open();
  // GTK's input method commits a code typed with Control and Shift held
  // when they are let go: no key of the view is going down then.
  ASSERT_TRUE(Type({"keydown", "ctrl+shift", "key", "--delay", "30", "u", "4", "f", "6", "0"}));
  EXPECT_TRUE(WaitForValue("u4F60")) << recorder_.title();
  ASSERT_TRUE(Type({"keyup", "ctrl+shift"}));
  EXPECT_TRUE(WaitForValue("你")) << recorder_.title();
  EXPECT_TRUE(Saw("compositionstart")) << recorder_.title();
  EXPECT_TRUE(test_support::RunMainLoopUntil([&] { return Saw("up:Control"); })) << recorder_.title();
}

TEST_F(BrowserOpenGLViewKeysTest, AnInputContextMadeBeforeTheBrowserStillReachesIt) {
  Open([&] {
    ASSERT_FALSE(View()->getBrowser());
    View()->inputContext();
  });
  ASSERT_TRUE(Type({"key", "a"}));
  EXPECT_TRUE(WaitForValue("a")) << recorder_.title();
}

TEST_F(BrowserOpenGLViewKeysTest, TheEditActionsEditTheFocusedField) {
  Open();
  ASSERT_TRUE(Type({"type", "--delay", "30", "abc"}));
  ASSERT_TRUE(WaitForValue("abc")) << recorder_.title();
  client::BrowserOpenGLView* view = View();
  view->selectAll();
  view->copy();
  view->paste();
  view->paste();
  EXPECT_TRUE(WaitForValue("abcabc")) << recorder_.title();
  view->selectAll();
  view->cut();
  EXPECT_TRUE(WaitForValue("")) << recorder_.title();
  view->undo();
  EXPECT_TRUE(WaitForValue("abcabc")) << recorder_.title();
  view->redo();
  EXPECT_TRUE(WaitForValue("")) << recorder_.title();
  view->paste();
  EXPECT_TRUE(WaitForValue("abcabc")) << recorder_.title();
  view->selectAll();
  view->delete_();
  EXPECT_TRUE(WaitForValue("")) << recorder_.title();
}

}  // namespace
