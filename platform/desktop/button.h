#pragma once

#include <string>

#include "platform/desktop/control.h"

namespace platform::desktop {

// Cocoa's bezel styles that the system uses.
constexpr int kBezelStyleSmallSquare = 10;

// A push button (a GtkButton); a click sends the action.
class Button : public Control {
 public:
  explicit Button(const Rect& frame = Rect());

  const std::string& title() const { return title_; }
  void setTitle(std::string title);
  int bezelStyle() const { return bezel_style_; }
  void setBezelStyle(int style) { bezel_style_ = style; }

 protected:
  ~Button() override;

 private:
  std::string title_;
  int bezel_style_ = 0;
};

}  // namespace platform::desktop
