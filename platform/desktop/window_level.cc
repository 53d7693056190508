/*
 * Maps the main menu key to level 24 and other keys to 0.
 */
#include "platform/desktop/window_level.h"

namespace platform::desktop {

int WindowLevelForKey(int key) {
  constexpr int kMainMenuWindowLevel = 24;
  return key == kMainMenuWindowLevelKey ? kMainMenuWindowLevel : 0;
}

}  // namespace platform::desktop
