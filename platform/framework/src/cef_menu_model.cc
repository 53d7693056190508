/*
 * Keeps menu entries as pairs of command id and label, in the order they were added.
 */
#include "include/cef_context_menu_handler.h"

CefRefPtr<CefMenuModel> CefMenuModel::Create() { return new CefMenuModel(); }

bool CefMenuModel::Clear() {
  items_.clear();
  return true;
}

bool CefMenuModel::AddSeparator() {
  // A separator is an entry with id -1 and no label; GetCommandIdAt also returns -1 for an index
  // out of range.
  items_.emplace_back(-1, CefString());
  return true;
}

bool CefMenuModel::AddItem(int command_id, const CefString& label) {
  items_.emplace_back(command_id, label);
  return true;
}

int CefMenuModel::GetCommandIdAt(int index) {
  return index >= 0 && index < GetCount() ? items_[static_cast<size_t>(index)].first : -1;
}

CefString CefMenuModel::GetLabelAt(int index) {
  return index >= 0 && index < GetCount() ? items_[static_cast<size_t>(index)].second : CefString();
}
