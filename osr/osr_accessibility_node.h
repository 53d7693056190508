// One node of a windowless page's accessibility tree, as the browser last
// described it, and the accessible object that presents it to assistive
// technology once something asked for it. Main thread.
#pragma once

#include <string>
#include <vector>

#include "include/cef_browser.h"
#include "include/cef_values.h"

struct _OsrAXNodeObject;
typedef struct _OsrAXNodeObject OsrAXNodeObject;

namespace client {

class OsrAccessibilityHelper;

class OsrAXNode {
 public:
  // A node made from its first description; the tree puts it into its map.
  static OsrAXNode* CreateNode(CefRefPtr<CefDictionaryValue> value, OsrAccessibilityHelper* tree);

  // Takes what a later description says; what it leaves out stays. An
  // accessible object hears at once of its new role and texts.
  void UpdateValue(CefRefPtr<CefDictionaryValue> value);
  // Once the whole update is in, the accessible object hears which children
  // it gained and lost since the children last changed.
  void AnnounceChildrenChanges();

  // The view the browser is drawn in, or null.
  CefWindowHandle GetWindowHandle() const;
  CefRefPtr<CefBrowser> GetBrowser() const;
  void SetParent(OsrAXNode* parent);
  // The node through which the accessible object was first asked for,
  // while it lives.
  OsrAXNode* GetParent() const;
  // Where the node lies in the view (points): its location moved by its
  // chain of offset containers.
  CefRect AxLocation() const;
  // The child at `index`, or null when there is none or it is not known.
  OsrAXNode* ChildAtIndex(int index) const;
  // The node's accessible object, made on the first call with `parent`'s as
  // its parent (the view's without one).
  OsrAXNodeObject* GetNativeAccessibleObject(OsrAXNode* parent);
  // Tells assistive technology, through the view, of "focus",
  // "textChanged", "valueChanged" or "textSelectionChanged".
  void NotifyAccessibilityEvent(std::string event_type);
  // The accessible object hears that the node went; the node is freed.
  void Destroy();

  int node_id() const { return node_id_; }
  const CefString& role() const { return role_; }
  const CefString& value() const { return value_; }
  const CefString& name() const { return name_; }
  const CefString& description() const { return description_; }
  const CefRect& location() const { return location_; }
  const std::vector<int>& child_ids() const { return child_ids_; }
  int offset_container_id() const { return offset_container_id_; }
  OsrAccessibilityHelper* tree() const { return accessibility_tree_; }
  // Null until something asked for it.
  OsrAXNodeObject* platform_accessibility() const { return platform_accessibility_; }

 private:
  explicit OsrAXNode(OsrAccessibilityHelper* tree) : accessibility_tree_(tree) {}
  ~OsrAXNode();
  void ReadValue(CefRefPtr<CefDictionaryValue> value);

  int node_id_ = -1;
  CefString role_;
  CefString value_;
  CefString name_;
  CefString description_;
  CefRect location_;
  std::vector<int> child_ids_;
  // The child ids before an update changed them, until announced.
  std::vector<int> previous_child_ids_;
  bool children_changed_ = false;
  OsrAXNodeObject* platform_accessibility_ = nullptr;  // One reference.
  // The parent by its id, looked up in the tree on each use: a parent
  // destroyed first never leaves a dangling pointer behind.
  int parent_node_id_ = -1;
  int offset_container_id_ = -1;
  OsrAccessibilityHelper* accessibility_tree_;
  CefRefPtr<CefDictionaryValue> attributes_;
};

}  // namespace client
