#include "platform/desktop/screen.h"

namespace platform::desktop {

Screen::Screen(Size size, double menu_bar_height)
    : frame_(MakeRect(0, 0, size.width, size.height)),
      visible_frame_(MakeRect(0, 0, size.width, size.height - menu_bar_height)) {}

std::unique_ptr<Screen>& Screen::mainScreenSlot() {
  // Intentionally leaked, as every desktop singleton: never torn down at exit.
  static auto* slot = new std::unique_ptr<Screen>(new Screen(Size{1440, 900}, 25));
  return *slot;
}

Screen* Screen::mainScreen() { return mainScreenSlot().get(); }

std::vector<Screen*> Screen::screens() {
  Screen* main = mainScreen();
  return main ? std::vector<Screen*>{main} : std::vector<Screen*>{};
}

void Screen::configure(std::optional<Size> size, double menu_bar_height) {
  mainScreenSlot().reset(size ? new Screen(*size, menu_bar_height) : nullptr);
}

}  // namespace platform::desktop
