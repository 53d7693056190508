// Window levels by key, as CoreGraphics gives them: windows of a higher level
// stand in front of those of a lower one.
#pragma once

namespace platform::desktop {

enum WindowLevelKey {
  kNormalWindowLevelKey = 4,
  kMainMenuWindowLevelKey = 8,
};

// The level of a key; the normal level (0) for keys the desktop does not know.
int WindowLevelForKey(int key);

}  // namespace platform::desktop
