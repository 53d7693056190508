/*
 * Reads a menu description from XML and installs it as the application's main menu. LoadNibNamed
 * checks the name, the file and the root before it builds anything, so a failure leaves the
 * current menu in place. BuildMenu then copies the attributes into menu objects recursively, and
 * these don't refer to the document afterwards.
 */
#include "platform/desktop/nib.h"

#include <tinyxml.h>

#include "platform/desktop/application.h"
#include "platform/desktop/bundle.h"
#include "platform/desktop/menu.h"

namespace platform::desktop {
namespace {

std::string Attribute(const TiXmlElement* element, const char* name) {
  const char* value = element->Attribute(name);
  // TinyXML returns null for a missing attribute, and a std::string can't be made from null.
  return value ? value : "";
}

CefRefPtr<Menu> BuildMenu(const TiXmlElement* element, Responder* owner) {
  CefRefPtr<Menu> menu = new Menu(Attribute(element, "title"));
  for (const TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
    if (child->ValueStr() == "menu") {
      // A nested menu becomes an item that carries the submenu; with its empty action, perform()
      // returns false.
      CefRefPtr<MenuItem> item = new MenuItem(Attribute(child, "title"), "", "");
      item->setSubmenu(BuildMenu(child, owner));
      menu->addItem(item);
    } else if (child->ValueStr() == "item") {
      CefRefPtr<MenuItem> item = new MenuItem(Attribute(child, "title"), Attribute(child, "action"),
                                              Attribute(child, "key"));
      // Any other value leaves the target null.
      if (Attribute(child, "target") == "owner")
        item->setTarget(owner);
      menu->addItem(item);
    }
  }
  return menu;
}

}  // namespace

bool LoadNibNamed(const std::string& name, Responder* owner) {
  if (name.empty() || name.find('/') != std::string::npos)
    return false;
  TiXmlDocument document;
  if (!document.LoadFile((ResourcePath() + "/" + name + ".xml").c_str()))
    return false;
  const TiXmlElement* root = document.RootElement();
  // Where several menus stand under the root, the first is taken.
  const TiXmlElement* menu_bar = root && root->ValueStr() == "nib" ? root->FirstChildElement("menu") : nullptr;
  if (!menu_bar)
    return false;
  Application::sharedApplication()->setMainMenu(BuildMenu(menu_bar, owner));
  return true;
}

}  // namespace platform::desktop
