// The keys, the input method's text and the edit actions of the windowless
// view. The browser host gets a key by its native code (X's keycode) and
// the text it types; the framework finds the rest from the code.
#include <iterator>

#include "osr/browser_opengl_view.h"
#include "platform/text/utf.h"

namespace client {

using platform::desktop::Event;
using platform::desktop::EventType;

namespace {

// Each modifier key (the framework's key codes) with the flag it holds.
constexpr struct {
  int key_code;
  unsigned flag;
} kModifierKeys[] = {
    {0x5B, platform::desktop::kEventModifierFlagCommand},  // The left key beside Alt.
    {0x5C, platform::desktop::kEventModifierFlagCommand},  // The right one.
    {0x10, platform::desktop::kEventModifierFlagShift},
    {0x14, platform::desktop::kEventModifierFlagCapsLock},
    {0x12, platform::desktop::kEventModifierFlagOption},
    {0x11, platform::desktop::kEventModifierFlagControl},
};

// The keypad's keys by their framework codes: 0 to 9, multiply, add,
// subtract, decimal, divide, and clear (the middle key without Num Lock).
bool IsKeypadKeyCode(int key_code) {
  return (key_code >= 0x60 && key_code <= 0x6F && key_code != 0x6C) || key_code == 0x0C;
}

char16_t FirstUnit(const std::string& text) {
  const std::u16string units = platform::text::EncodeUtf16(platform::text::DecodeUtf8(text));
  return units.empty() ? 0 : units[0];
}

}  // namespace

bool BrowserOpenGLView::isKeyUpEvent(const Event& event) {
  if (event.type != EventType::FlagsChanged)
    return event.type == EventType::KeyUp;
  for (const auto& key : kModifierKeys) {
    if (key.key_code == event.keyCode)
      return !(event.modifierFlags & key.flag);
  }
  return false;
}

bool BrowserOpenGLView::isKeyPadEvent(const Event& event) {
  return (event.modifierFlags & platform::desktop::kEventModifierFlagNumericPad) || IsKeypadKeyCode(event.keyCode);
}

void BrowserOpenGLView::getKeyEvent(CefKeyEvent& key_event, const Event& event) const {
  if (event.type == EventType::KeyDown || event.type == EventType::KeyUp) {
    key_event.character = FirstUnit(event.characters);
    key_event.unmodified_character = FirstUnit(event.charactersIgnoringModifiers);
  } else if (event.type == EventType::FlagsChanged) {
    key_event.character = key_event.unmodified_character = 0;
  }
  key_event.native_key_code = event.nativeKeyCode;
  key_event.modifiers = getModifiersForEvent(event);
}

platform::desktop::TextInputContext* BrowserOpenGLView::inputContext() {
  if (!text_input_context_osr_mac_) {
    text_input_client_ = std::make_unique<CefTextInputClientOSRMac>([this] { return getBrowser(); });
    text_input_context_osr_mac_ =
        std::make_unique<platform::desktop::TextInputContext>(inputMethod(), text_input_client_.get());
  }
  return text_input_context_osr_mac_.get();
}

void BrowserOpenGLView::keyDown(const Event& event) {
  if (!getBrowser() || !text_input_context_osr_mac_)
    return;
  // A modifier going down is no key of the page's until it is let go.
  if (event.type == EventType::FlagsChanged)
    return;
  auto* client = static_cast<CefTextInputClientOSRMac*>(text_input_context_osr_mac_->client());
  if (!client)
    return;
  client->HandleKeyEventBeforeTextInputClient(event);
  text_input_context_osr_mac_->handleEvent(event);
  CefKeyEvent key_event;
  getKeyEvent(key_event, event);
  client->HandleKeyEventAfterTextInputClient(key_event);
}

void BrowserOpenGLView::keyUp(const Event& event) {
  CefRefPtr<CefBrowser> browser = getBrowser();
  if (!browser)
    return;
  CefKeyEvent key_event;
  getKeyEvent(key_event, event);
  key_event.type = KEYEVENT_KEYUP;
  browser->GetHost()->SendKeyEvent(key_event);
}

void BrowserOpenGLView::flagsChanged(const Event& event) {
  if (isKeyUpEvent(event))
    keyUp(event);
  else
    keyDown(event);
}

void BrowserOpenGLView::onFocusedFrame(void (CefFrame::*action)()) {
  CefRefPtr<CefBrowser> browser = getBrowser();
  CefRefPtr<CefFrame> frame = browser ? browser->GetFocusedFrame() : nullptr;
  if (frame)
    (frame.get()->*action)();
}

void BrowserOpenGLView::undo() { onFocusedFrame(&CefFrame::Undo); }
void BrowserOpenGLView::redo() { onFocusedFrame(&CefFrame::Redo); }
void BrowserOpenGLView::cut() { onFocusedFrame(&CefFrame::Cut); }
void BrowserOpenGLView::copy() { onFocusedFrame(&CefFrame::Copy); }
void BrowserOpenGLView::paste() { onFocusedFrame(&CefFrame::Paste); }
void BrowserOpenGLView::delete_() { onFocusedFrame(&CefFrame::Delete); }
void BrowserOpenGLView::selectAll() { onFocusedFrame(&CefFrame::SelectAll); }

void BrowserOpenGLView::ChangeCompositionRange(const CefRange& range, const std::vector<CefRect>& character_bounds) {
  if (!text_input_context_osr_mac_ || !text_input_client_)
    return;
  text_input_client_->ChangeCompositionRange(range, character_bounds);
  // GTK's input method is told where the text is rather than asking.
  text_input_context_osr_mac_->setCursorRect(
      text_input_client_->firstViewRectForCharacterRange(platform::desktop::Range{platform::desktop::kNotFound, 0},
                                                         nullptr));
}

}  // namespace client
