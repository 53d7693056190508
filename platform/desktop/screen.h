// The screens of the desktop: one main screen of 1440 x 900 points with a
// 25-point menu bar along its top edge, unless configured otherwise.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/desktop/geometry.h"

namespace platform::desktop {

class Screen {
 public:
  // Null when the desktop has no screen.
  static Screen* mainScreen();
  static std::vector<Screen*> screens();

  // Replaces the screens: one main screen of `size` with a menu bar of
  // `menu_bar_height`, or none without a size. For tests.
  static void configure(std::optional<Size> size, double menu_bar_height = 25);

  // The whole screen, at the origin.
  Rect frame() const { return frame_; }
  // The screen without its menu bar (there is no Dock).
  Rect visibleFrame() const { return visible_frame_; }

 private:
  Screen(Size size, double menu_bar_height);
  static std::unique_ptr<Screen>& mainScreenSlot();

  Rect frame_;
  Rect visible_frame_;
};

}  // namespace platform::desktop
