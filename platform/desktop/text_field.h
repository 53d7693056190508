#pragma once

#include <string>

#include "platform/desktop/control.h"

namespace platform::desktop {

class TextField : public Control {
 public:
  using Control::Control;

  // UTF-8.
  const std::string& stringValue() const { return string_value_; }
  void setStringValue(std::string value) { string_value_ = std::move(value); }

  // The text cell's line handling: wrapped lines, or one line that scrolls.
  bool wraps() const { return wraps_; }
  void setWraps(bool wraps) { wraps_ = wraps; }
  bool isScrollable() const { return scrollable_; }
  void setScrollable(bool scrollable) { scrollable_ = scrollable; }

 private:
  std::string string_value_;
  bool wraps_ = true;
  bool scrollable_ = false;
};

}  // namespace platform::desktop
