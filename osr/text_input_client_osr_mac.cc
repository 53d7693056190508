/*
 * Carries text from an input method to the browser's IME calls. While a key is handled,
 * insertText, setMarkedText and unmarkText only record what they are told;
 * HandleKeyEventBeforeTextInputClient clears the record first and
 * HandleKeyEventAfterTextInputClient sends the outcome, so the two must bracket the input method's
 * turn. Outside a key the same methods call the browser at once. In the other direction,
 * ChangeCompositionRange stores where the composed characters lie, and
 * firstViewRectForCharacterRange answers from that. After detach there is no host, and nothing is
 * sent.
 */
#include "osr/text_input_client_osr_mac.h"

#include <pango/pango.h>

#include <algorithm>
#include <cmath>
#include <string_view>

#include "platform/desktop/opengl_view.h"
#include "platform/text/utf.h"

namespace client {

using platform::desktop::kNotFound;
using platform::desktop::Range;
using platform::desktop::Rect;

namespace {

const CefRange kInvalidRange(-1, -1);
constexpr cef_color_t kBlack = 0xFF000000;

// Each end cut to its low 32 bits: a range that is nowhere is the
// browser's invalid one.
CefRange ToCefRange(Range range) {
  // A location with a length becomes a start with an end: location 3 and length 4 give 3 to 7.
  return CefRange(static_cast<int>(static_cast<uint32_t>(range.location)),
                  static_cast<int>(static_cast<uint32_t>(range.location + range.length)));
}

// Counts UTF-16 units, so a character beyond the basic plane counts as two.
int Utf16Length(std::string_view utf8) {
  return static_cast<int>(platform::text::EncodeUtf16(platform::text::DecodeUtf8(utf8)).size());
}

// A byte offset of `text` (Pango's) in UTF-16 units.
int Utf16Offset(const std::string& text, int bytes) {
  // Pango ends its last run at the largest int, so the offset is clamped to the text. In "aé",
  // byte offset 3 is unit 2.
  return Utf16Length(std::string_view(text).substr(0, static_cast<size_t>(std::clamp(bytes, 0, int(text.size())))));
}

uint32_t Channel(guint16 value) {
  // Scales 16 bits to 8 with rounding: 65535 gives 255 and 32768 gives 128.
  return static_cast<uint32_t>(std::clamp(lroundf(value / 65535.0f * 255.0f), 0L, 255L));
}

// Pango's single and low lines are thin, its double ones thick; a run
// marked as not underlined has no underline.
bool IsThick(PangoUnderline underline) {
  return underline == PANGO_UNDERLINE_DOUBLE || underline == PANGO_UNDERLINE_DOUBLE_LINE;
}

// Walks the runs of equal attributes and turns each underlined one into a range in UTF-16 units.
// The attribute list stays the caller's; only the iterator is freed here.
std::vector<CefCompositionUnderline> UnderlinesOf(const std::string& text, PangoAttrList* attributes) {
  std::vector<CefCompositionUnderline> underlines;
  PangoAttrIterator* run = pango_attr_list_get_iterator(attributes);
  do {
    int start = 0, end = 0;
    pango_attr_iterator_range(run, &start, &end);
    // The run after the text's end would give an empty underline. Leaving by break still reaches
    // the call that frees the iterator.
    if (start >= int(text.size()))
      break;
    const auto* style = reinterpret_cast<PangoAttrInt*>(pango_attr_iterator_get(run, PANGO_ATTR_UNDERLINE));
    // In a do-while loop, continue goes to the condition, which moves to the next run, so skipping
    // cannot loop forever.
    if (!style || style->value == PANGO_UNDERLINE_NONE)
      continue;
    CefCompositionUnderline underline;
    underline.range = CefRange(Utf16Offset(text, start), Utf16Offset(text, end));
    underline.color = kBlack;
    if (const auto* colour =
            reinterpret_cast<PangoAttrColor*>(pango_attr_iterator_get(run, PANGO_ATTR_UNDERLINE_COLOR))) {
      underline.color = 0xFF000000u | Channel(colour->color.red) << 16 | Channel(colour->color.green) << 8 |
                        Channel(colour->color.blue);
    }
    underline.thick = IsThick(static_cast<PangoUnderline>(style->value));
    underlines.push_back(underline);
  } while (pango_attr_iterator_next(run));
  pango_attr_iterator_destroy(run);
  return underlines;
}

}  // namespace

CefTextInputClientOSRMac::CefTextInputClientOSRMac(BrowserSource browser) : browser_(std::move(browser)) {}

void CefTextInputClientOSRMac::detach() { browser_ = nullptr; }

// Asks the source anew on each call, so a browser that has gone gives null here and callers must
// check for it.
CefRefPtr<CefBrowserHost> CefTextInputClientOSRMac::host() const {
  CefRefPtr<CefBrowser> browser = browser_ ? browser_() : nullptr;
  return browser ? browser->GetHost() : nullptr;
}

void CefTextInputClientOSRMac::HandleKeyEventBeforeTextInputClient(const platform::desktop::Event&) {
  // Remembers whether a composition was open before this key. hasMarkedText_ itself is not reset,
  // since a composition lasts over many keys.
  oldHasMarkedText_ = hasMarkedText_;
  handlingKeyDown_ = true;
  textToBeInserted_.clear();
  markedText_.clear();
  underlines_.clear();
  setMarkedTextReplacementRange_ = kInvalidRange;
  unmarkTextCalled_ = false;
}

void CefTextInputClientOSRMac::HandleKeyEventAfterTextInputClient(CefKeyEvent key_event) {
  handlingKeyDown_ = false;
  CefRefPtr<CefBrowserHost> browser_host = host();
  if (!browser_host) {
    setMarkedTextReplacementRange_ = kInvalidRange;
    return;
  }
  // One byte is a key's own text, which the key's events type; anything
  // longer (any character beyond ASCII) is text the input method made.
  if (!oldHasMarkedText_ && !hasMarkedText_ && textToBeInserted_.size() <= 1) {
    // The event is this method's own copy, so its type can be changed for each send.
    key_event.type = KEYEVENT_KEYDOWN;
    browser_host->SendKeyEvent(key_event);
    // The keypad's clear key types nothing.
    if ((key_event.modifiers & EVENTFLAG_IS_KEY_PAD) &&
        platform::desktop::OpenGLView::isKeypadClearKey(key_event.native_key_code,
                                                        key_event.modifiers & EVENTFLAG_SHIFT_DOWN,
                                                        key_event.modifiers & EVENTFLAG_NUM_LOCK_ON))
      return;
    key_event.type = KEYEVENT_CHAR;
    browser_host->SendKeyEvent(key_event);
  }
  // Outside a composition a single byte has already gone out as a character event, and committing
  // it would type it twice. Within one no key events were sent, so even a single byte is
  // committed.
  const size_t own_text = oldHasMarkedText_ || hasMarkedText_ ? 0 : 1;
  if (textToBeInserted_.size() > own_text) {
    browser_host->ImeCommitText(textToBeInserted_, kInvalidRange, 0);
    textToBeInserted_.clear();
  }
  // The text was cleared before the key, so a composition this key did not touch is not sent
  // again. A commit goes first, so text inserted and text newly marked by one key arrive in that
  // order.
  if (hasMarkedText_ && !markedText_.empty()) {
    browser_host->ImeSetComposition(markedText_, underlines_, setMarkedTextReplacementRange_,
                                    ToCefRange(selectedRange_));
  } else if (oldHasMarkedText_ && !hasMarkedText_) {
    // unmarkText keeps the composed text, so the composition is finished. If it ended another way,
    // by inserted text or by empty marked text, what is left of it is cancelled.
    if (unmarkTextCalled_)
      browser_host->ImeFinishComposingText(false);
    else
      browser_host->ImeCancelComposition();
  }
  setMarkedTextReplacementRange_ = kInvalidRange;
}

void CefTextInputClientOSRMac::ChangeCompositionRange(const CefRange& range,
                                                      const std::vector<CefRect>& character_bounds) {
  composition_range_ = range;
  // The length is worked out in 64 bits: 2 to 5 is stored as location 2 and length 3.
  markedRange_ = Range{static_cast<uint64_t>(static_cast<int64_t>(range.from)),
                       static_cast<uint64_t>(static_cast<int64_t>(range.to) - range.from)};
  composition_bounds_ = character_bounds;
}

Range CefTextInputClientOSRMac::selectedRange() const {
  if (selectedRange_.location == kNotFound || selectedRange_.length == 0)
    return Range{kNotFound, 0};
  return selectedRange_;
}

// The range comes from the browser's reports while the flag follows the input method, so a range
// left from an ended composition is not given out.
Range CefTextInputClientOSRMac::markedRange() const { return hasMarkedText_ ? markedRange_ : Range{kNotFound, 0}; }

void CefTextInputClientOSRMac::insertText(const std::string& text, Range replacement_range) {
  if (handlingKeyDown_) {
    // Appended, because one key may insert several pieces; they are committed as one text.
    textToBeInserted_.append(text);
  } else if (CefRefPtr<CefBrowserHost> browser_host = host()) {
    browser_host->ImeCommitText(text, ToCefRange(replacement_range), 0);
  }
  // Inserted text ends the composition.
  hasMarkedText_ = false;
}

void CefTextInputClientOSRMac::recordMarkedText(const std::string& text, PangoAttrList* attributes,
                                                Range selected_range) {
  selectedRange_ = selected_range;
  markedText_ = platform::text::EncodeUtf16(platform::text::DecodeUtf8(text));
  // Marking an empty text ends the composition.
  hasMarkedText_ = !markedText_.empty();
  underlines_.clear();
  // With no attributes, the whole text gets one black underline.
  if (!attributes) {
    CefCompositionUnderline underline;
    underline.range = CefRange(0, static_cast<int>(markedText_.size()));
    underline.color = kBlack;
    underlines_.push_back(underline);
    return;
  }
  underlines_ = UnderlinesOf(text, attributes);
}

void CefTextInputClientOSRMac::setMarkedText(const std::string& text, PangoAttrList* attributes,
                                             Range selected_range, Range replacement_range) {
  recordMarkedText(text, attributes, selected_range);
  if (handlingKeyDown_) {
    // Later calls during the same key overwrite this record, so only the last one reaches the
    // browser.
    setMarkedTextReplacementRange_ = ToCefRange(replacement_range);
    return;
  }
  if (CefRefPtr<CefBrowserHost> browser_host = host())
    browser_host->ImeSetComposition(markedText_, underlines_, ToCefRange(replacement_range),
                                    ToCefRange(selectedRange_));
}

void CefTextInputClientOSRMac::unmarkText() {
  hasMarkedText_ = false;
  markedText_.clear();
  underlines_.clear();
  if (handlingKeyDown_) {
    // Tells the end of the key handling to finish the composition instead of cancelling it.
    unmarkTextCalled_ = true;
    return;
  }
  if (CefRefPtr<CefBrowserHost> browser_host = host())
    browser_host->ImeFinishComposingText(false);
}

Rect CefTextInputClientOSRMac::firstViewRectForCharacterRange(Range range, Range* actual_range) const {
  // Bounds are indexed from the start of the composition: with that at 10, a request for 12 reads
  // entry 2. A request for no place means the first character.
  uint64_t index = range.location == kNotFound ? markedRange_.location : range.location;
  if (index >= markedRange_.location)
    index -= markedRange_.location;
  Rect rect{};
  // Without bounds for that index, as before the browser has reported any, the rectangle stays all
  // zero.
  if (index < composition_bounds_.size()) {
    const CefRect& bounds = composition_bounds_[index];
    rect = Rect{{double(bounds.x), double(bounds.y)}, {double(bounds.width), double(bounds.height)}};
  }
  if (actual_range)
    *actual_range = Range{index, range.length};
  return rect;
}

}  // namespace client
