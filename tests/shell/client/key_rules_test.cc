// The client handler's key rules on a real browser: Shift+Control+Command
// with Backspace goes back, with F5 reloads past the cache, with F6 opens
// DevTools; Backspace never goes back by itself; every other key reaches
// the page. Each key comes once from the framework's own key events and
// once from the keyboard of the display, typed into a window on it.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>

#include "platform/desktop/window.h"
#include "shell/root_window_mac.h"
#include "tests/shell/client/client_page.h"
#include "tests/support/http_fixture.h"
#include "tests/support/x_input.h"

namespace {

using client_test::ClientPageTest;
using test_support::HttpFixture;

constexpr uint32_t kReserved = EVENTFLAG_SHIFT_DOWN | EVENTFLAG_CONTROL_DOWN | EVENTFLAG_COMMAND_DOWN;
constexpr int kBackspace = 0x08;
constexpr int kF5 = 0x74;
constexpr int kF6 = 0x75;
constexpr int kKeyA = 0x41;
// How long a key that should do nothing is watched for doing something.
constexpr auto kQuietSpell = std::chrono::milliseconds(300);

// A key as a person presses it, in a text field of the page or outside any.
struct Key {
  cef_key_event_type_t type;
  uint32_t modifiers;
  int code;
  bool in_field;
};

std::string Describe(const Key& key) {
  return "type " + std::to_string(key.type) + " modifiers " + std::to_string(key.modifiers) + " key " +
         std::to_string(key.code) + (key.in_field ? " in a text field" : "");
}

// Where a key comes from.
enum class Road { kFrameworkEvent, kDisplayKeyboard };

const char* NameOf(Road road) { return road == Road::kFrameworkEvent ? "FromTheFramework" : "FromTheKeyboard"; }
void PrintTo(Road road, std::ostream* out) { *out << NameOf(road); }

// The keys xdotool presses for `key`; nothing for a key no keyboard gives by
// itself (a key up or a character without its key down).
std::vector<std::string> KeysOnTheKeyboard(const Key& key) {
  if (key.type != KEYEVENT_RAWKEYDOWN)
    return {};
  const struct {
    uint32_t flag;
    const char* name;
  } modifiers[] = {{EVENTFLAG_SHIFT_DOWN, "shift+"},
                   {EVENTFLAG_CONTROL_DOWN, "ctrl+"},
                   {EVENTFLAG_ALT_DOWN, "alt+"},
                   {EVENTFLAG_COMMAND_DOWN, "super+"}};
  std::string chord;
  for (const auto& modifier : modifiers) {
    if (key.modifiers & modifier.flag)
      chord += modifier.name;
  }
  switch (key.code) {
    case kBackspace: chord += "BackSpace"; break;
    case kF5: chord += "F5"; break;
    case kF6: chord += "F6"; break;
    case kKeyA: chord += "a"; break;
    default: return {};
  }
  // Caps Lock is a state: it goes on before the key and off after it.
  if (key.modifiers & EVENTFLAG_CAPS_LOCK_ON)
    return {"Caps_Lock", chord, "Caps_Lock"};
  return {chord};
}

// What pressing a key did.
enum class Effect { kWentBack, kReloadedPastTheCache, kOpenedDevTools, kSwallowed, kReachedThePage, kEditedTheField };

const char kPage[] = "<html><body><input id=field value=text></body></html>";

class KeyRulesTest : public ClientPageTest, public testing::WithParamInterface<Road> {
 protected:
  void SetUp() override {
    ClientPageTest::SetUp();
    for (const char* path : {"/one", "/two"})
      http_.Set(path, {200, "text/html", kPage});
    CefWindowInfo window_info;
    if (GetParam() == Road::kDisplayKeyboard) {
      window_ = new platform::desktop::Window(platform::desktop::MakeRect(0, 0, 640, 480),
                                              platform::desktop::kWindowStyleMaskTitled);
      window_info.SetAsChild(window_->contentView(), 0, 0, 640, 480);
    }
    Open(http_.Url("/one"), std::string(), window_info);
    ShowSecondPage();
  }

  // Whether the key can come by this road.
  bool Travels(const Key& key) const {
    return GetParam() == Road::kFrameworkEvent || !KeysOnTheKeyboard(key).empty();
  }

  // The second page, with the first one behind it in the history.
  void ShowSecondPage() {
    ASSERT_TRUE(RunUntil([&] { return !recorder_.loading; }));
    browser_->GetMainFrame()->LoadURL(http_.Url("/two"));
    ASSERT_TRUE(RunUntil([&] { return recorder_.loading; }));
    ASSERT_TRUE(RunUntil([&] { return !recorder_.loading; }));
    ASSERT_EQ(Evaluate("location.pathname"), "/two");
  }

  void Press(const Key& key) {
    Evaluate(key.in_field ? "document.getElementById('field').focus()" : "document.activeElement.blur()");
    if (GetParam() == Road::kDisplayKeyboard)
      TypeOnTheDisplay(key);
    else
      SendFromTheFramework(key);
  }

  // A person brings the window to the front (DevTools may have taken the
  // focus) and types the key.
  void TypeOnTheDisplay(const Key& key) {
    window_->makeKeyAndOrderFront();
    ASSERT_TRUE(RunUntil([&] { return gtk_window_is_active(window_->gtkWindow()) == TRUE; }))
        << "the window never got the keyboard";
    ASSERT_TRUE(test_support::PressKeys(KeysOnTheKeyboard(key)));
  }

  // The browser host asks the client before the page gets the key, as for
  // every key the engine reads from the keyboard.
  void SendFromTheFramework(const Key& key) {
    CefKeyEvent event;
    event.type = key.type;
    event.modifiers = key.modifiers;
    event.windows_key_code = key.code;
    event.focus_on_editable_field = key.in_field;
    // The browser holds the focus, as it does in the key window: only then
    // does a key its page leaves alone come back from the page.
    browser_->GetHost()->SetFocus(true);
    browser_->GetHost()->SendKeyEvent(event);
  }

  // The requests for the second page so far that asked past every cache.
  size_t ReloadsPastTheCache() {
    size_t count = 0;
    for (const std::string& head : http_.RequestHeads()) {
      if (head.compare(0, 9, "GET /two ") == 0 && head.find("Cache-Control: no-cache") != std::string::npos)
        ++count;
    }
    return count;
  }

  // How often the handler left this very key to the page: a keyboard also
  // gives the modifiers' own keys and each key's release.
  size_t TimesPassedOn(const Key& key) const {
    const std::vector<std::string>& passed_on = handler_->keys_passed_on;
    return std::count(passed_on.begin(), passed_on.end(), std::to_string(key.type) + " " + std::to_string(key.code));
  }

  // Whether pressing `key` had `effect` and nothing else.
  void ExpectEffect(const Key& key, Effect effect) {
    SCOPED_TRACE(Describe(key));
    const size_t passed_on = TimesPassedOn(key);
    const size_t requests = http_.Requests().size();
    const size_t reloads = ReloadsPastTheCache();
    const int windows = client::RootWindowMac::InstanceCountForTesting();
    const std::string field = Evaluate("document.getElementById('field').value");
    Press(key);
    switch (effect) {
      case Effect::kWentBack:
        EXPECT_TRUE(RunUntil([&] { return browser_->GetMainFrame()->GetURL().ToString() == http_.Url("/one"); }));
        ShowSecondPage();
        break;
      case Effect::kReloadedPastTheCache:
        EXPECT_TRUE(RunUntil([&] { return ReloadsPastTheCache() == reloads + 1; }));
        EXPECT_TRUE(WaitForLoads(recorder_.loads_started));
        EXPECT_EQ(Evaluate("location.pathname"), "/two");
        break;
      case Effect::kOpenedDevTools:
        EXPECT_TRUE(RunUntil([&] { return browser_->GetHost()->HasDevTools(); }));
        EXPECT_TRUE(RunUntil([] { return client::RootWindowMac::InstanceCountForTesting() == 1; }))
            << "one window holds DevTools, whether it was there before or not";
        EXPECT_EQ(http_.Requests().size(), requests);
        break;
      case Effect::kSwallowed:
      case Effect::kReachedThePage:
      case Effect::kEditedTheField:
        // Nothing of the above starts within a while.
        EXPECT_FALSE(RunUntil(
            [&] {
              return http_.Requests().size() != requests || recorder_.loading ||
                     client::RootWindowMac::InstanceCountForTesting() != windows;
            },
            kQuietSpell));
        EXPECT_EQ(Evaluate("location.pathname"), "/two");
        // Only a key the page took as an edit changed the field.
        EXPECT_EQ(Evaluate("document.getElementById('field').value") != field, effect == Effect::kEditedTheField);
        break;
    }
    const bool reached_the_page = TimesPassedOn(key) > passed_on;
    EXPECT_EQ(reached_the_page, effect == Effect::kReachedThePage);
  }

  HttpFixture http_;
  // The window on the display that the keyboard types into.
  CefRefPtr<platform::desktop::Window> window_;
};

TEST_P(KeyRulesTest, EachKeyHasItsEffect) {
  const struct {
    Key key;
    Effect effect;
  } cases[] = {
      {{KEYEVENT_RAWKEYDOWN, kReserved, kBackspace, false}, Effect::kWentBack},
      {{KEYEVENT_RAWKEYDOWN, kReserved, kBackspace, true}, Effect::kWentBack},
      {{KEYEVENT_RAWKEYDOWN, kReserved, kF5, false}, Effect::kReloadedPastTheCache},
      {{KEYEVENT_RAWKEYDOWN, kReserved | EVENTFLAG_CAPS_LOCK_ON, kF5, false}, Effect::kReachedThePage},
      {{KEYEVENT_RAWKEYDOWN, kReserved | EVENTFLAG_ALT_DOWN, kF5, false}, Effect::kReachedThePage},
      {{KEYEVENT_RAWKEYDOWN, 0, kF5, false}, Effect::kReachedThePage},
      {{KEYEVENT_RAWKEYDOWN, 0, kBackspace, false}, Effect::kSwallowed},
      {{KEYEVENT_RAWKEYDOWN, EVENTFLAG_CONTROL_DOWN | EVENTFLAG_COMMAND_DOWN, kBackspace, false}, Effect::kSwallowed},
      {{KEYEVENT_RAWKEYDOWN, 0, kBackspace, true}, Effect::kEditedTheField},
      {{KEYEVENT_KEYUP, kReserved, kBackspace, false}, Effect::kReachedThePage},
      {{KEYEVENT_CHAR, kReserved, kF5, false}, Effect::kReachedThePage},
      {{KEYEVENT_RAWKEYDOWN, 0, kKeyA, false}, Effect::kReachedThePage},
      {{KEYEVENT_RAWKEYDOWN, kReserved, kF6, false}, Effect::kOpenedDevTools},
      // The DevTools already open are shown again; no second window opens.
      {{KEYEVENT_RAWKEYDOWN, kReserved, kF6, true}, Effect::kOpenedDevTools},
  };
  for (const auto& c : cases) {
    if (Travels(c.key))
      ExpectEffect(c.key, c.effect);
  }
}

INSTANTIATE_TEST_SUITE_P(Roads, KeyRulesTest, testing::Values(Road::kFrameworkEvent, Road::kDisplayKeyboard),
                         [](const testing::TestParamInfo<Road>& road) { return std::string(NameOf(road.param)); });

}  // namespace
