// Menus and their items. An item without a target sends its action along the
// application's responder chain: the application, then its delegate.
#pragma once

#include <string>
#include <vector>

#include "include/base/cef_ref_counted.h"
#include "platform/desktop/responder.h"

namespace platform::desktop {

class Menu;

class MenuItem : public CefBaseRefCounted {
 public:
  MenuItem(std::string title, std::string action, std::string key_equivalent);

  const std::string& title() const { return title_; }
  const std::string& action() const { return action_; }
  const std::string& keyEquivalent() const { return key_equivalent_; }
  // Not held: the target must outlive the menu's use of it.
  Responder* target() const { return target_; }
  void setTarget(Responder* target) { target_ = target; }
  Menu* submenu() const { return submenu_.get(); }
  void setSubmenu(CefRefPtr<Menu> submenu) { submenu_ = submenu; }

  // What choosing the item does; false when nobody performed its action.
  bool perform();

 private:
  const std::string title_;
  const std::string action_;
  const std::string key_equivalent_;
  Responder* target_ = nullptr;
  CefRefPtr<Menu> submenu_;

  IMPLEMENT_REFCOUNTING(MenuItem);
};

class Menu : public CefBaseRefCounted {
 public:
  explicit Menu(std::string title) : title_(std::move(title)) {}

  const std::string& title() const { return title_; }
  void addItem(CefRefPtr<MenuItem> item) { items_.push_back(item); }
  const std::vector<CefRefPtr<MenuItem>>& items() const { return items_; }
  // The first item of this menu (not of its submenus) with the title.
  MenuItem* itemWithTitle(const std::string& title) const;

 private:
  const std::string title_;
  std::vector<CefRefPtr<MenuItem>> items_;

  IMPLEMENT_REFCOUNTING(Menu);
};

}  // namespace platform::desktop
