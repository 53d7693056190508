/*
 * Turns a page role name into an ATK role by lookup in one constant table. AxRoleFor is the way
 * in: it takes the table from Roles, searches it once, writes the role through its pointer and
 * answers whether the name was listed. The table is built on the first call and only read
 * afterwards, so a lookup changes no state and calls may come in any order. Many names share a
 * role, so a role cannot be turned back into the name it came from.
 */
#include "osr/osr_ax_roles.h"

#include <map>

namespace client {
namespace {

// Each page role name by the kind of element assistive technology knows it
// as; the groups are those of the desktop the shell came from, each put on
// ATK's nearest role.
const std::map<std::string, AtkRole>& Roles() {
  // Built once, when the function first runs, and kept until the program ends. The keys are
  // matched with their capitals: "checkBox" is found, "checkbox" is not. A key must stand in the
  // list once, because a map keeps a single entry for equal keys and drops the other without any
  // error. The roles repeat freely: "checkBox", "switch" and "toggleButton" each give
  // ATK_ROLE_CHECK_BOX.
  static const std::map<std::string, AtkRole> roles = {
      // Group
      {"abbr", ATK_ROLE_PANEL},
      {"alertDialog", ATK_ROLE_PANEL},
      {"alert", ATK_ROLE_PANEL},
      {"application", ATK_ROLE_PANEL},
      {"article", ATK_ROLE_PANEL},
      {"audio", ATK_ROLE_PANEL},
      {"banner", ATK_ROLE_PANEL},
      {"blockquote", ATK_ROLE_PANEL},
      {"caption", ATK_ROLE_PANEL},
      {"complementary", ATK_ROLE_PANEL},
      {"contentInfo", ATK_ROLE_PANEL},
      {"definition", ATK_ROLE_PANEL},
      {"descriptionListDetail", ATK_ROLE_PANEL},
      {"descriptionListTerm", ATK_ROLE_PANEL},
      {"details", ATK_ROLE_PANEL},
      {"dialog", ATK_ROLE_PANEL},
      {"div", ATK_ROLE_PANEL},
      {"document", ATK_ROLE_PANEL},
      {"embeddedObject", ATK_ROLE_PANEL},
      {"figcaption", ATK_ROLE_PANEL},
      {"figure", ATK_ROLE_PANEL},
      {"footer", ATK_ROLE_PANEL},
      {"form", ATK_ROLE_PANEL},
      {"genericContainer", ATK_ROLE_PANEL},
      {"grid", ATK_ROLE_PANEL},
      {"group", ATK_ROLE_PANEL},
      {"iframe", ATK_ROLE_PANEL},
      {"iframePresentational", ATK_ROLE_PANEL},
      {"imageMap", ATK_ROLE_PANEL},
      {"labelText", ATK_ROLE_PANEL},
      {"legend", ATK_ROLE_PANEL},
      {"listItem", ATK_ROLE_PANEL},
      {"log", ATK_ROLE_PANEL},
      {"main", ATK_ROLE_PANEL},
      {"mark", ATK_ROLE_PANEL},
      {"marquee", ATK_ROLE_PANEL},
      {"math", ATK_ROLE_PANEL},
      {"navigation", ATK_ROLE_PANEL},
      {"note", ATK_ROLE_PANEL},
      {"paragraph", ATK_ROLE_PANEL},
      {"pre", ATK_ROLE_PANEL},
      {"presentational", ATK_ROLE_PANEL},
      {"region", ATK_ROLE_PANEL},
      {"search", ATK_ROLE_PANEL},
      {"status", ATK_ROLE_PANEL},
      {"svgRoot", ATK_ROLE_PANEL},
      {"tabPanel", ATK_ROLE_PANEL},
      {"tableHeaderContainer", ATK_ROLE_PANEL},
      {"time", ATK_ROLE_PANEL},
      {"timer", ATK_ROLE_PANEL},
      {"tooltip", ATK_ROLE_PANEL},
      {"video", ATK_ROLE_PANEL},
      // Unknown
      {"annotation", ATK_ROLE_UNKNOWN},
      {"ignored", ATK_ROLE_UNKNOWN},
      {"menuListPopup", ATK_ROLE_UNKNOWN},
      {"unknown", ATK_ROLE_UNKNOWN},
      // BusyIndicator
      {"busyIndicator", ATK_ROLE_PROGRESS_BAR},
      // Button
      {"button", ATK_ROLE_PUSH_BUTTON},
      {"buttonDropDown", ATK_ROLE_PUSH_BUTTON},
      {"menuButton", ATK_ROLE_PUSH_BUTTON},
      // Image
      {"canvas", ATK_ROLE_IMAGE},
      {"image", ATK_ROLE_IMAGE},
      // CheckBox
      {"checkBox", ATK_ROLE_CHECK_BOX},
      {"switch", ATK_ROLE_CHECK_BOX},
      {"toggleButton", ATK_ROLE_CHECK_BOX},
      // ColorWell
      {"colorWell", ATK_ROLE_COLOR_CHOOSER},
      // Column
      {"column", ATK_ROLE_COLUMN_HEADER},
      // ComboBox
      {"comboBox", ATK_ROLE_COMBO_BOX},
      // List
      {"descriptionList", ATK_ROLE_LIST},
      {"directory", ATK_ROLE_LIST},
      {"listBox", ATK_ROLE_LIST},
      {"list", ATK_ROLE_LIST},
      // DisclosureTriangle
      {"disclosureTriangle", ATK_ROLE_TOGGLE_BUTTON},
      // Link
      {"imageMapLink", ATK_ROLE_LINK},
      {"link", ATK_ROLE_LINK},
      // StaticText
      {"listBoxOption", ATK_ROLE_STATIC},
      {"staticText", ATK_ROLE_STATIC},
      // Menu
      {"menu", ATK_ROLE_MENU},
      // MenuBar
      {"menuBar", ATK_ROLE_MENU_BAR},
      // MenuItem
      {"menuItem", ATK_ROLE_MENU_ITEM},
      {"menuItemCheckBox", ATK_ROLE_MENU_ITEM},
      {"menuItemRadio", ATK_ROLE_MENU_ITEM},
      {"menuListOption", ATK_ROLE_MENU_ITEM},
      // ProgressIndicator
      {"meter", ATK_ROLE_PROGRESS_BAR},
      {"progressIndicator", ATK_ROLE_PROGRESS_BAR},
      // Outline
      {"outline", ATK_ROLE_TREE},
      {"tree", ATK_ROLE_TREE},
      // PopUpButton
      {"popUpButton", ATK_ROLE_COMBO_BOX},
      // RadioButton
      {"radioButton", ATK_ROLE_RADIO_BUTTON},
      {"tab", ATK_ROLE_RADIO_BUTTON},
      // RadioGroup
      {"radioGroup", ATK_ROLE_GROUPING},
      // Row
      {"row", ATK_ROLE_TABLE_ROW},
      {"treeItem", ATK_ROLE_TABLE_ROW},
      // Ruler
      {"ruler", ATK_ROLE_RULER},
      // ScrollBar
      {"scrollBar", ATK_ROLE_SCROLL_BAR},
      // TextField
      {"searchBox", ATK_ROLE_ENTRY},
      {"textField", ATK_ROLE_ENTRY},
      // Slider
      {"slider", ATK_ROLE_SLIDER},
      // ValueIndicator
      {"sliderThumb", ATK_ROLE_SLIDER},
      // Incrementor
      {"spinButton", ATK_ROLE_SPIN_BUTTON},
      // Splitter
      {"splitter", ATK_ROLE_SEPARATOR},
      // TabGroup
      {"tabGroup", ATK_ROLE_PAGE_TAB_LIST},
      {"tabList", ATK_ROLE_PAGE_TAB_LIST},
      // Table
      {"table", ATK_ROLE_TABLE},
      {"treeGrid", ATK_ROLE_TABLE},
      // Toolbar
      {"toolbar", ATK_ROLE_TOOL_BAR},
      // Window
      {"window", ATK_ROLE_WINDOW},
  };
  // The reference stays valid after the return because the table is static; a plain local would be
  // gone by then.
  return roles;
}

}  // namespace

// The role is written on both outcomes, so the pointer must not be null and a caller may use the
// role without looking at the answer.
bool AxRoleFor(const std::string& role_name, AtkRole* role) {
  // Bound as a reference; without it each lookup would copy the whole table.
  const auto& roles = Roles();
  // A search that misses leaves the table as it is, so unlisted names from pages do not make it
  // grow.
  auto it = roles.find(role_name);
  *role = it == roles.end() ? ATK_ROLE_UNKNOWN : it->second;
  // The answer tells listed from unlisted, which the role alone cannot: "ignored" is listed as
  // ATK_ROLE_UNKNOWN and answers true, while a name that is not in the table gives the same role
  // and answers false.
  return it != roles.end();
}

}  // namespace client
