/*
 * Keeps a map from id to node in step with the browser's event lists. Layout and focus events both
 * end in UpdateNodes, which updates or creates nodes and then lets the updated ones announce their
 * changed children. A layout may first clear a subtree and move the root and the focus. The map
 * owns its nodes, and they are freed through Destroy.
 */
#include "osr/osr_accessibility_helper.h"

#include <string>
#include <vector>

#include "osr/osr_accessibility_node.h"

namespace client {

OsrAccessibilityHelper::OsrAccessibilityHelper(CefRefPtr<CefValue> value, CefRefPtr<CefBrowser> browser)
    : browser_(browser) {
  UpdateAccessibilityTree(value);
}

OsrAccessibilityHelper::~OsrAccessibilityHelper() {
  std::map<int, OsrAXNode*> nodes;
  // Destroy signals to ATK, and a listener may ask for nodes in reply. With the map emptied first,
  // GetNode finds nothing instead of a freed node.
  nodes.swap(accessibility_node_map_);
  for (auto& entry : nodes)
    entry.second->Destroy();
}

void OsrAccessibilityHelper::UpdateAccessibilityTree(CefRefPtr<CefValue> value) {
  if (!value || value->GetType() != VTYPE_LIST)
    return;
  CefRefPtr<CefListValue> events = value->GetList();
  for (size_t i = 0; events && i < events->GetSize(); ++i) {
    CefRefPtr<CefDictionaryValue> event = events->GetDictionary(i);
    if (!event || !event->HasKey("event_type") || !event->HasKey("update"))
      continue;
    const std::string event_type = event->GetString("event_type").ToString();
    CefRefPtr<CefDictionaryValue> update = event->GetDictionary("update");
    if (event_type == "layoutComplete") {
      UpdateLayout(update);
    } else if (event_type == "focus" && event->HasKey("id")) {
      // The id may name a node that this same update brings, so it is only looked up after the
      // nodes are in.
      focused_node_id_ = event->GetInt("id");
      UpdateFocusedNode(update);
    }
  }
}

void OsrAccessibilityHelper::UpdateLayout(CefRefPtr<CefDictionaryValue> update) {
  if (!update)
    return;
  CefRefPtr<CefDictionaryValue> tree_data;
  if (update->HasKey("has_tree_data") && update->GetBool("has_tree_data"))
    tree_data = update->GetDictionary("tree_data");
  // Clearing comes before the new root and nodes: the update may bring nodes under the ids just
  // cleared, and a later clearing would destroy them.
  if (update->HasKey("node_id_to_clear")) {
    const int id = update->GetInt("node_id_to_clear");
    if (id == root_node_id_)
      root_node_id_ = -1;
    DestroyNode(GetNode(id));
  }
  if (update->HasKey("root_id"))
    root_node_id_ = update->GetInt("root_id");
  if (tree_data && tree_data->HasKey("focus_id"))
    focused_node_id_ = tree_data->GetInt("focus_id");
  UpdateNodes(update);
}

void OsrAccessibilityHelper::UpdateFocusedNode(CefRefPtr<CefDictionaryValue> update) {
  if (update)
    UpdateNodes(update);
  OsrAXNode* node = GetFocusedNode();
  // The root stands in when the focused id is not in the tree.
  if (!node)
    node = GetRootNode();
  if (node)
    node->NotifyAccessibilityEvent("focus");
}

void OsrAccessibilityHelper::UpdateNodes(CefRefPtr<CefDictionaryValue> update) {
  if (!update->HasKey("nodes") || update->GetType("nodes") != VTYPE_LIST)
    return;
  CefRefPtr<CefListValue> nodes = update->GetList("nodes");
  // Ids, not pointers: announcing calls out to listeners, so each node is looked up afresh.
  std::vector<int> updated;
  for (size_t i = 0; i < nodes->GetSize(); ++i) {
    CefRefPtr<CefDictionaryValue> value = nodes->GetDictionary(i);
    // An id that is no number would file the node under id 0.
    if (!value || value->GetType("id") != VTYPE_INT)
      continue;
    const int id = value->GetInt("id");
    // A known node is changed in place, which keeps its accessible object for those who hold it.
    if (OsrAXNode* node = GetNode(id)) {
      node->UpdateValue(value);
      updated.push_back(id);
    } else {
      // A new node has no accessible object yet, so it has nothing to announce.
      accessibility_node_map_[id] = OsrAXNode::CreateNode(value, this);
    }
  }
  // Children named before they arrived are there now.
  for (int id : updated) {
    if (OsrAXNode* node = GetNode(id))
      node->AnnounceChildrenChanges();
  }
}

OsrAXNode* OsrAccessibilityHelper::GetNode(int id) const {
  if (id == -1)
    return nullptr;
  auto it = accessibility_node_map_.find(id);
  return it == accessibility_node_map_.end() ? nullptr : it->second;
}

void OsrAccessibilityHelper::DestroyNode(OsrAXNode* node) {
  std::set<int> visited;
  DestroySubtree(node, visited);
}

// The node leaves the map before its children are visited, and no id is
// visited twice, so that child ids that lead back up end the walk.
void OsrAccessibilityHelper::DestroySubtree(OsrAXNode* node, std::set<int>& visited) {
  // With child ids 5 to 7 and 7 back to 5, the second visit to 5 finds nothing in the map and ends
  // there.
  if (!node || !visited.insert(node->node_id()).second)
    return;
  accessibility_node_map_.erase(node->node_id());
  const int count = static_cast<int>(node->child_ids().size());
  for (int index = 0; index < count; ++index)
    DestroySubtree(node->ChildAtIndex(index), visited);
  // Last, because the loop reads the node's child ids, and because children being destroyed report
  // their removal on this node's accessible object.
  node->Destroy();
}

}  // namespace client
