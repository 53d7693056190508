// The windowless view's text-input client: what the desktop's input method
// composes and commits goes to the browser host. While the view handles a
// key down the input method's results are only collected, and the key's
// end decides whether the page gets the key's events, the committed text
// or the composition; outside one (the input method acting on its own, a
// candidate chosen with the mouse) each goes to the browser at once. Main
// thread.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "include/cef_browser.h"
#include "platform/desktop/text_input_context.h"

namespace client {

class CefTextInputClientOSRMac : public platform::desktop::TextInputClient {
 public:
  // The browser is asked for on each use: the view gets its browser after
  // it made the client.
  using BrowserSource = std::function<CefRefPtr<CefBrowser>()>;
  explicit CefTextInputClientOSRMac(BrowserSource browser);

  // The client sends nothing more.
  void detach();

  void HandleKeyEventBeforeTextInputClient(const platform::desktop::Event& event);
  void HandleKeyEventAfterTextInputClient(CefKeyEvent key_event);

  // Where the browser has the composition and each of its characters
  // (logical view pixels).
  void ChangeCompositionRange(const CefRange& range, const std::vector<CefRect>& character_bounds);

  bool handlingKeyDown() const { return handlingKeyDown_; }
  void setHandlingKeyDown(bool handling) { handlingKeyDown_ = handling; }
  platform::desktop::Range selectedRange() const;
  platform::desktop::Range markedRange() const;
  bool hasMarkedText() const { return hasMarkedText_; }
  const std::vector<CefCompositionUnderline>& underlines() const { return underlines_; }

  // platform::desktop::TextInputClient
  void insertText(const std::string& text, platform::desktop::Range replacement_range) override;
  void setMarkedText(const std::string& text, PangoAttrList* attributes, platform::desktop::Range selected_range,
                     platform::desktop::Range replacement_range) override;
  void unmarkText() override;

  // The rectangle of the range's first character, in top-left view points
  // (the composition's first for a range that is nowhere): where GTK's
  // input method, which places its choices in the view's own coordinates,
  // is told the text is. `actual_range`, when given, gets the character's
  // index and the range's length.
  platform::desktop::Rect firstViewRectForCharacterRange(platform::desktop::Range range,
                                                        platform::desktop::Range* actual_range) const;

 private:
  CefRefPtr<CefBrowserHost> host() const;
  void recordMarkedText(const std::string& text, PangoAttrList* attributes, platform::desktop::Range selected_range);

  BrowserSource browser_;
  platform::desktop::Range markedRange_{0, 0};
  CefRange composition_range_{0, 0};
  std::vector<CefRect> composition_bounds_;
  bool handlingKeyDown_ = false;
  bool hasMarkedText_ = false;
  bool oldHasMarkedText_ = false;
  bool unmarkTextCalled_ = false;
  platform::desktop::Range selectedRange_{0, 0};
  std::string textToBeInserted_;
  std::u16string markedText_;
  std::vector<CefCompositionUnderline> underlines_;
  CefRange setMarkedTextReplacementRange_{0, 0};
};

}  // namespace client
