// A windowless page's accessibility tree as the browser reports it: the
// nodes by id, the root and the focused node, changed by each list of
// events the browser sends. Made by the view from the first list. Main
// thread.
#pragma once

#include <map>
#include <set>

#include "include/cef_browser.h"
#include "include/cef_values.h"

namespace client {

class OsrAXNode;

class OsrAccessibilityHelper {
 public:
  OsrAccessibilityHelper(CefRefPtr<CefValue> value, CefRefPtr<CefBrowser> browser);
  ~OsrAccessibilityHelper();
  OsrAccessibilityHelper(const OsrAccessibilityHelper&) = delete;
  OsrAccessibilityHelper& operator=(const OsrAccessibilityHelper&) = delete;

  // Applies a list of "layoutComplete" and "focus" events; anything
  // malformed is skipped and the rest applied.
  void UpdateAccessibilityTree(CefRefPtr<CefValue> value);
  void UpdateLayout(CefRefPtr<CefDictionaryValue> update);
  void UpdateFocusedNode(CefRefPtr<CefDictionaryValue> update);

  // Null for -1 and for ids not in the tree.
  OsrAXNode* GetNode(int id) const;
  OsrAXNode* GetRootNode() const { return GetNode(root_node_id_); }
  OsrAXNode* GetFocusedNode() const { return GetNode(focused_node_id_); }
  CefRefPtr<CefBrowser> GetBrowser() const { return browser_; }

  // Destroys the node and the subtree below it.
  void DestroyNode(OsrAXNode* node);

 private:
  void UpdateNodes(CefRefPtr<CefDictionaryValue> update);
  void DestroySubtree(OsrAXNode* node, std::set<int>& visited);

  int root_node_id_ = -1;
  int focused_node_id_ = -1;
  CefRefPtr<CefBrowser> browser_;
  std::map<int, OsrAXNode*> accessibility_node_map_;  // Owned.
};

}  // namespace client
