/*
 * Performs a menu item's action by handing it to the application, and finds items by title.
 */
#include "platform/desktop/menu.h"

#include "platform/desktop/application.h"

namespace platform::desktop {

MenuItem::MenuItem(std::string title, std::string action, std::string key_equivalent)
    : title_(std::move(title)), action_(std::move(action)), key_equivalent_(std::move(key_equivalent)) {}

bool MenuItem::perform() {
  if (action_.empty())
    return false;
  // The action may drop the last other reference to this item, for instance by replacing the main
  // menu; this one keeps it alive until sendAction returns.
  CefRefPtr<MenuItem> self(this);
  return Application::sharedApplication()->sendAction(action_, target_, this);
}

MenuItem* Menu::itemWithTitle(const std::string& title) const {
  for (const auto& item : items_) {
    if (item->title() == title)
      return item.get();
  }
  return nullptr;
}

}  // namespace platform::desktop
