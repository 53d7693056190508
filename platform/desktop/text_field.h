#pragma once

#include <string>

#include "platform/desktop/control.h"

namespace platform::desktop {

// A one-line text field (a GtkEntry); the Return key sends the action.
class TextField : public Control {
 public:
  explicit TextField(const Rect& frame = Rect());

  // UTF-8; what the user typed, or what was set last.
  const std::string& stringValue() const { return string_value_; }
  void setStringValue(std::string value);

  // The text cell's line handling: wrapped lines, or one line that scrolls.
  // The field on the display is always one line that scrolls.
  bool wraps() const { return wraps_; }
  void setWraps(bool wraps) { wraps_ = wraps; }
  bool isScrollable() const { return scrollable_; }
  void setScrollable(bool scrollable) { scrollable_ = scrollable; }

 protected:
  ~TextField() override;

 private:
  friend struct TextFieldEvents;

  std::string string_value_;
  bool wraps_ = true;
  bool scrollable_ = false;
};

}  // namespace platform::desktop
