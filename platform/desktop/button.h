#pragma once

#include <string>

#include "platform/desktop/control.h"

namespace platform::desktop {

// Cocoa's bezel styles that the system uses.
constexpr int kBezelStyleSmallSquare = 10;

class Button : public Control {
 public:
  using Control::Control;

  const std::string& title() const { return title_; }
  void setTitle(std::string title) { title_ = std::move(title); }
  int bezelStyle() const { return bezel_style_; }
  void setBezelStyle(int style) { bezel_style_ = style; }

 private:
  std::string title_;
  int bezel_style_ = 0;
};

}  // namespace platform::desktop
