/*
 * Holds what the browser says of one node and turns changes into ATK signals. UpdateValue compares
 * the node before and after reading: role and texts are signalled at once, while changed children
 * wait for AnnounceChildrenChanges, since they may arrive later in the same update. Nothing is
 * signalled until GetNativeAccessibleObject has made the accessible object. Parent, children and
 * offset containers are kept as ids and looked up in the tree on each use. Destroy ends the node's
 * life.
 */
#include "osr/osr_accessibility_node.h"

#include <glib-object.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <set>

#include "osr/osr_accessibility_helper.h"
#include "osr/osr_ax_node_object.h"
#include "platform/desktop/opengl_view.h"

namespace client {
namespace {

// A page's number as a location: truncated toward zero, and never past
// what an int holds (NaN is 0).
int LocationInt(double value) {
  // std::clamp would let NaN through, and converting NaN to int is undefined.
  if (std::isnan(value))
    return 0;
  // So -3.7 becomes -3, and 1e12 becomes INT_MAX.
  return static_cast<int>(std::clamp(std::trunc(value), double(INT_MIN), double(INT_MAX)));
}

int ClampedSum(int a, int b) {
  // Added in 64 bits, so that INT_MAX plus 10 stays at INT_MAX instead of overflowing.
  return static_cast<int>(std::clamp<int64_t>(int64_t(a) + b, INT_MIN, INT_MAX));
}

}  // namespace

OsrAXNode* OsrAXNode::CreateNode(CefRefPtr<CefDictionaryValue> value, OsrAccessibilityHelper* tree) {
  OsrAXNode* node = new OsrAXNode(tree);
  // The node has no accessible object yet, so this only reads the values and signals nothing.
  node->UpdateValue(value);
  return node;
}

OsrAXNode::~OsrAXNode() = default;

void OsrAXNode::UpdateValue(CefRefPtr<CefDictionaryValue> value) {
  // Without an id the whole description is ignored; reading it would turn the node's own id into
  // 0.
  if (!value || !value->HasKey("id"))
    return;
  const CefString role = role_, name = name_, description = description_, text_value = value_;
  const std::vector<int> child_ids = child_ids_;
  ReadValue(value);
  // Without an accessible object no one has seen the old children, so their change is not recorded
  // either.
  if (!platform_accessibility_)
    return;
  if (role != role_)
    OsrAXNodeObjectPropertyChanged(platform_accessibility_, "accessible-role");
  if (name != name_)
    OsrAXNodeObjectPropertyChanged(platform_accessibility_, "accessible-name");
  if (description != description_)
    OsrAXNodeObjectPropertyChanged(platform_accessibility_, "accessible-description");
  if (text_value != value_)
    OsrAXNodeObjectPropertyChanged(platform_accessibility_, "accessible-value");
  // Only the first change since the last announcement saves the old ids. Going from {1,2} to {1,3}
  // to {1,4} keeps {1,2}, so the announcement speaks of 2 and 4 and leaves out 3, which nobody was
  // told of.
  if (child_ids != child_ids_ && !children_changed_) {
    previous_child_ids_ = child_ids;
    children_changed_ = true;
  }
}

void OsrAXNode::AnnounceChildrenChanges() {
  if (!children_changed_)
    return;
  // The pending change is taken over before any signal goes out, so a listener that leads back
  // here finds nothing left to announce.
  children_changed_ = false;
  const std::vector<int> before = std::move(previous_child_ids_);
  // A moved-from vector has no certain content, so it is emptied explicitly.
  previous_child_ids_.clear();
  if (!platform_accessibility_)
    return;
  const auto listed = [](const std::vector<int>& ids, int id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
  };
  // From {1,2} to {2,5}, child 1 is announced as removed here and 5 as added at index 1 below. A
  // child already destroyed is skipped, as it reported its removal when its accessible object
  // forgot it.
  for (int id : before) {
    OsrAXNode* child = accessibility_tree_ ? accessibility_tree_->GetNode(id) : nullptr;
    if (child && child->platform_accessibility_ && !listed(child_ids_, id))
      OsrAXNodeObjectChildRemoved(platform_accessibility_, child->platform_accessibility_);
  }
  for (int index = 0; index < static_cast<int>(child_ids_.size()); ++index) {
    // An added child gets its accessible object here if it has none, with this node as parent. One
    // not in the tree is passed over.
    if (OsrAXNode* child = listed(before, child_ids_[index]) ? nullptr : ChildAtIndex(index))
      OsrAXNodeObjectChildAdded(platform_accessibility_, index, child->GetNativeAccessibleObject(this));
  }
}

void OsrAXNode::ReadValue(CefRefPtr<CefDictionaryValue> value) {
  node_id_ = value->GetInt("id");
  if (value->HasKey("role"))
    role_ = value->GetString("role");
  if (value->HasKey("child_ids")) {
    // The list is replaced as a whole; a key that holds no list leaves the node childless.
    child_ids_.clear();
    if (CefRefPtr<CefListValue> ids = value->GetList("child_ids")) {
      for (size_t i = 0; i < ids->GetSize(); ++i)
        child_ids_.push_back(ids->GetInt(i));
    }
  }
  if (value->HasKey("location")) {
    if (CefRefPtr<CefDictionaryValue> location = value->GetDictionary("location")) {
      location_ = CefRect(LocationInt(location->GetDouble("x")), LocationInt(location->GetDouble("y")),
                          LocationInt(location->GetDouble("width")), LocationInt(location->GetDouble("height")));
    }
  }
  if (value->HasKey("offset_container_id"))
    offset_container_id_ = value->GetInt("offset_container_id");
  if (value->HasKey("attributes")) {
    // The dictionary is replaced, but a name, value or description missing from the new one keeps
    // its earlier text.
    attributes_ = value->GetDictionary("attributes");
    if (attributes_) {
      if (attributes_->HasKey("name"))
        name_ = attributes_->GetString("name");
      if (attributes_->HasKey("value"))
        value_ = attributes_->GetString("value");
      if (attributes_->HasKey("description"))
        description_ = attributes_->GetString("description");
    }
  }
}

CefWindowHandle OsrAXNode::GetWindowHandle() const {
  CefRefPtr<CefBrowser> browser = GetBrowser();
  return browser ? browser->GetHost()->GetWindowHandle() : nullptr;
}

CefRefPtr<CefBrowser> OsrAXNode::GetBrowser() const {
  return accessibility_tree_ ? accessibility_tree_->GetBrowser() : nullptr;
}

// GetNode answers null for -1, so a node without a parent needs no case of its own.
void OsrAXNode::SetParent(OsrAXNode* parent) { parent_node_id_ = parent ? parent->node_id() : -1; }

OsrAXNode* OsrAXNode::GetParent() const {
  return accessibility_tree_ ? accessibility_tree_->GetNode(parent_node_id_) : nullptr;
}

CefRect OsrAXNode::AxLocation() const {
  CefRect location = location_;
  if (!accessibility_tree_)
    return location;
  // Starting with this node, the set ends a chain of containers that leads back into itself. A
  // node at (5,5) in a container at (10,20), itself in one at (0,100), lies at (15,125); width and
  // height stay as they are.
  std::set<const OsrAXNode*> on_the_way = {this};
  for (const OsrAXNode* container = accessibility_tree_->GetNode(offset_container_id_);
       container && on_the_way.insert(container).second;
       container = accessibility_tree_->GetNode(container->offset_container_id_)) {
    location.x = ClampedSum(location.x, container->location_.x);
    location.y = ClampedSum(location.y, container->location_.y);
  }
  return location;
}

OsrAXNode* OsrAXNode::ChildAtIndex(int index) const {
  if (index < 0 || index >= static_cast<int>(child_ids_.size()) || !accessibility_tree_)
    return nullptr;
  return accessibility_tree_->GetNode(child_ids_[index]);
}

OsrAXNodeObject* OsrAXNode::GetNativeAccessibleObject(OsrAXNode* parent) {
  if (platform_accessibility_)
    return platform_accessibility_;
  // Must come before the object is made, because OsrAXNodeObjectElementWithNode asks the node for
  // its parent. Later calls with another parent change nothing.
  SetParent(parent);
  platform_accessibility_ = OsrAXNodeObjectElementWithNode(this);
  return platform_accessibility_;
}

void OsrAXNode::NotifyAccessibilityEvent(std::string event_type) {
  platform::desktop::AccessibilityNotification notification;
  if (event_type == "focus")
    notification = platform::desktop::AccessibilityNotification::kFocusedUIElementChanged;
  else if (event_type == "textChanged")
    notification = platform::desktop::AccessibilityNotification::kTitleChanged;
  else if (event_type == "valueChanged" || event_type == "textSelectionChanged")
    notification = platform::desktop::AccessibilityNotification::kValueChanged;
  else
    return;
  // Null when there is no browser or its window is not an OpenGLView; then nothing is posted.
  auto* view = dynamic_cast<platform::desktop::OpenGLView*>(static_cast<platform::desktop::View*>(GetWindowHandle()));
  // Cocoa posts on the view and then asks it for the focused element; ATK
  // tells the element itself.
  if (view) {
    // Only a focus change needs the element. It is made here if nothing asked for it before, and
    // then hangs directly below the view.
    AtkObject* element = notification == platform::desktop::AccessibilityNotification::kFocusedUIElementChanged
                             ? ATK_OBJECT(GetNativeAccessibleObject(nullptr))
                             : nullptr;
    view->postAccessibilityNotification(notification, element);
  }
}

void OsrAXNode::Destroy() {
  if (platform_accessibility_) {
    // Assistive technology may hold the object beyond this node's life, so its way back here is
    // cut first. The node's reference goes afterwards, as the signals sent meanwhile need the
    // object alive.
    OsrAXNodeObjectForgetNode(platform_accessibility_);
    g_object_unref(platform_accessibility_);
    platform_accessibility_ = nullptr;
  }
  attributes_ = nullptr;
  // The caller must have taken the node out of the tree's map and must not touch it afterwards.
  delete this;
}

}  // namespace client
