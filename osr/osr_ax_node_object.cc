/*
 * Presents an OsrAXNode to assistive technology as an AtkObject that also has a place and can be
 * clicked. ATK calls the functions entered in the class and interface tables, and these fetch the
 * node through `node_` each time. The object can outlive its node: after OsrAXNodeObjectForgetNode
 * the pointer is null and the functions give empty answers. Children's objects are made as they
 * are asked for. Node changes arrive through the OsrAXNodeObject functions at the end and leave as
 * signals, while clicks go to the browser host.
 */
#include "osr/osr_ax_node_object.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "include/cef_browser.h"
#include "osr/osr_accessibility_helper.h"
#include "osr/osr_accessibility_node.h"
#include "osr/osr_ax_roles.h"
#include "platform/desktop/opengl_view.h"

namespace {

// Declared ahead because the type definition below names both, while their bodies need the
// functions that follow it.
void ComponentInit(AtkComponentIface* iface);
void ActionInit(AtkActionIface* iface);

}  // namespace

// Tells a parent that is another node's object from one that is the view's.
#define OSR_IS_AX_NODE_OBJECT(object) G_TYPE_CHECK_INSTANCE_TYPE((object), osr_ax_node_object_get_type())

// Also defines osr_ax_node_object_parent_class, used below to call the base class, and expects the
// class_init and init functions under exactly these names.
G_DEFINE_TYPE_WITH_CODE(OsrAXNodeObject, osr_ax_node_object, ATK_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_COMPONENT, ComponentInit)
                            G_IMPLEMENT_INTERFACE(ATK_TYPE_ACTION, ActionInit))

namespace {

// What the actions are called, in the order ATK numbers them: a left click
// presses, a right click shows the page's menu.
constexpr const char* kPress = "press";
constexpr const char* kShowMenu = "showmenu";

OsrAXNodeObject* ElementOf(gpointer object) { return reinterpret_cast<OsrAXNodeObject*>(object); }

// Null once the node is gone, so callers must test it.
client::OsrAXNode* NodeOf(gpointer object) { return ElementOf(object)->node_; }

platform::desktop::OpenGLView* ViewOf(const client::OsrAXNode* node) {
  auto* view = static_cast<platform::desktop::View*>(node->GetWindowHandle());
  return dynamic_cast<platform::desktop::OpenGLView*>(view);
}

void SetParentTo(OsrAXNodeObject* element, AtkObject* parent) {
  element->parent_ = parent;
  // GObject sets `parent_` to null when the parent goes, so a child neither keeps its parent alive
  // nor points to a dead one. The address of the field itself is registered, which is why Finalize
  // has to take it back.
  if (parent)
    g_object_add_weak_pointer(G_OBJECT(parent), reinterpret_cast<gpointer*>(&element->parent_));
}

// The children's elements, in order; children not known are left out.
std::vector<OsrAXNodeObject*> GetKids(OsrAXNodeObject* element) {
  std::vector<OsrAXNodeObject*> kids;
  client::OsrAXNode* node = element->node_;
  const int count = node ? static_cast<int>(node->child_ids().size()) : 0;
  for (int index = 0; index < count; ++index) {
    // Makes the child's object on the first request, with this node as its parent.
    if (client::OsrAXNode* child = node->ChildAtIndex(index))
      kids.push_back(child->GetNativeAccessibleObject(node));
  }
  return kids;
}

// The same text stays where it was handed out, for callers that hold it
// while they ask again.
const gchar* Keep(gchar*& slot, const CefString& text) {
  const std::string value = text.ToString();
  // The pointer handed out lasts until the text has changed and is asked for again, or until the
  // element is finalized.
  if (!slot || value != slot) {
    g_free(slot);
    slot = g_strdup(value.c_str());
  }
  return slot;
}

const gchar* GetName(AtkObject* object) {
  client::OsrAXNode* node = NodeOf(object);
  return node ? Keep(ElementOf(object)->name_, node->name()) : nullptr;
}

const gchar* GetDescription(AtkObject* object) {
  client::OsrAXNode* node = NodeOf(object);
  return node ? Keep(ElementOf(object)->description_, node->description()) : nullptr;
}

// A forgotten element answers null even while `parent_` is still set; OsrAXNodeObjectForgetNode
// reads the field directly to signal the removal.
AtkObject* GetParent(AtkObject* object) { return NodeOf(object) ? ElementOf(object)->parent_ : nullptr; }

// Counted from the same list that RefChild indexes, so the two agree. With child ids {4,9,6} and 9
// unknown, the count is 2 and index 1 is node 6.
gint GetNChildren(AtkObject* object) { return static_cast<gint>(GetKids(ElementOf(object)).size()); }

AtkObject* RefChild(AtkObject* object, gint index) {
  const std::vector<OsrAXNodeObject*> kids = GetKids(ElementOf(object));
  if (index < 0 || index >= static_cast<gint>(kids.size()))
    return nullptr;
  // The caller gets a reference of its own; the node keeps the one it has.
  return ATK_OBJECT(g_object_ref(kids[static_cast<size_t>(index)]));
}

gint GetIndexInParent(AtkObject* object) {
  AtkObject* parent = GetParent(object);
  if (!parent)
    return -1;
  // Asked through ATK's general calls, because the parent may be the view's object and not one of
  // this class.
  for (gint index = 0, count = atk_object_get_n_accessible_children(parent); index < count; ++index) {
    AtkObject* child = atk_object_ref_accessible_child(parent, index);
    // The reference can go before the comparison, which looks only at the address.
    if (child)
      g_object_unref(child);
    if (child == object)
      return index;
  }
  return -1;
}

AtkRole GetRole(AtkObject* object) {
  client::OsrAXNode* node = NodeOf(object);
  AtkRole role = ATK_ROLE_UNKNOWN;
  if (node)
    client::AxRoleFor(node->role().ToString(), &role);
  return role;
}

AtkStateSet* RefStateSet(AtkObject* object) {
  // The base class makes the set, and the caller receives its reference.
  AtkStateSet* states = ATK_OBJECT_CLASS(osr_ax_node_object_parent_class)->ref_state_set(object);
  client::OsrAXNode* node = NodeOf(object);
  if (!node)
    atk_state_set_add_state(states, ATK_STATE_DEFUNCT);
  else if (node->tree() && node->tree()->GetFocusedNode() == node)
    atk_state_set_add_state(states, ATK_STATE_FOCUSED);
  return states;
}

AtkAttributeSet* Add(AtkAttributeSet* attributes, const char* name, const std::string& value) {
  // The caller frees the set with ATK's own function, which uses g_free for the struct and both
  // strings, so all three must come from GLib.
  auto* attribute = static_cast<AtkAttribute*>(g_malloc(sizeof(AtkAttribute)));
  attribute->name = g_strdup(name);
  attribute->value = g_strdup(value.c_str());
  return g_slist_prepend(attributes, attribute);
}

// The value, and a role name ATK has no role for, which would otherwise be
// lost behind "unknown".
AtkAttributeSet* GetAttributes(AtkObject* object) {
  client::OsrAXNode* node = NodeOf(object);
  if (!node)
    return nullptr;
  AtkAttributeSet* attributes = Add(nullptr, "value", node->value().ToString());
  // Only whether a role was found matters here; the role itself is not used.
  AtkRole role;
  if (!client::AxRoleFor(node->role().ToString(), &role))
    attributes = Add(attributes, "roledescription", node->role().ToString());
  return attributes;
}

void Finalize(GObject* object) {
  OsrAXNodeObject* element = ElementOf(object);
  // A parent still set is still alive. Without this step GObject would later write null into the
  // freed element.
  if (element->parent_)
    g_object_remove_weak_pointer(G_OBJECT(element->parent_), reinterpret_cast<gpointer*>(&element->parent_));
  g_free(element->name_);
  g_free(element->description_);
  G_OBJECT_CLASS(osr_ax_node_object_parent_class)->finalize(object);
}

// The node's rectangle in the view, moved to where `coord_type` counts
// from. Locations are the view's points; no scale is applied.
void GetExtents(AtkComponent* component, gint* x, gint* y, gint* width, gint* height, AtkCoordType coord_type) {
  *x = *y = *width = *height = 0;
  client::OsrAXNode* node = NodeOf(component);
  platform::desktop::OpenGLView* view = node ? ViewOf(node) : nullptr;
  // Without a node or a view the answer stays the empty rectangle set above.
  if (!view)
    return;
  // Relative to the view's origin, with the offset containers already added in.
  const CefRect rect = node->AxLocation();
  const platform::desktop::Point on_screen = view->convertPointToScreen(platform::desktop::Point{
      double(rect.x), double(rect.y)});
  *x = static_cast<gint>(on_screen.x);
  *y = static_cast<gint>(on_screen.y);
  *width = rect.width;
  *height = rect.height;
  // A node at (500,300) on the screen, in a window whose origin is (400,250), is reported at
  // (100,50).
  if (coord_type == ATK_XY_WINDOW) {
    // From the top-level window the view is in, as GTK's own objects count.
    GtkWidget* area = view->accessible() ? gtk_accessible_get_widget(GTK_ACCESSIBLE(view->accessible())) : nullptr;
    // Null when the view has no accessible object or that object has no widget; the position then
    // stays in screen coordinates.
    GdkWindow* window = area ? gtk_widget_get_window(area) : nullptr;
    if (window) {
      gint window_x = 0, window_y = 0;
      gdk_window_get_origin(gdk_window_get_toplevel(window), &window_x, &window_y);
      *x -= window_x;
      *y -= window_y;
    }
    return;
  }
  // For screen coordinates, or without a parent, `origin` is null and the position stands as it
  // is.
  AtkObject* origin = coord_type == ATK_XY_PARENT ? GetParent(ATK_OBJECT(component)) : nullptr;
  if (origin && ATK_IS_COMPONENT(origin)) {
    gint origin_x = 0, origin_y = 0;
    // Both positions are taken on the screen, so their difference is the offset within the parent.
    // ATK puts variables of its own in place of the null arguments, so GetExtents can write all
    // four results even when the parent is another node's element.
    atk_component_get_extents(ATK_COMPONENT(origin), &origin_x, &origin_y, nullptr, nullptr, ATK_XY_SCREEN);
    *x -= origin_x;
    *y -= origin_y;
  }
}

// The page knows where its nodes are, the element does not look below
// itself: wherever the point, the element answers for it.
AtkObject* RefAccessibleAtPoint(AtkComponent* component, gint, gint, AtkCoordType) {
  return NodeOf(component) ? ATK_OBJECT(g_object_ref(component)) : nullptr;
}

void ComponentInit(AtkComponentIface* iface) {
  iface->get_extents = GetExtents;
  iface->ref_accessible_at_point = RefAccessibleAtPoint;
}

// Must match the indexes that DoAction and GetActionName accept, 0 and 1.
gint GetNActions(AtkAction*) { return 2; }

gboolean DoAction(AtkAction* action, gint index) {
  // An unknown index or a forgotten node is refused before any click is sent.
  if ((index != 0 && index != 1) || !NodeOf(action))
    return FALSE;
  OsrAXNodeObjectDoMouseClick(ElementOf(action), index == 0 ? MBT_LEFT : MBT_RIGHT);
  return TRUE;
}

const gchar* GetActionName(AtkAction*, gint index) {
  return index == 0 ? kPress : index == 1 ? kShowMenu : nullptr;
}

void ActionInit(AtkActionIface* iface) {
  iface->get_n_actions = GetNActions;
  iface->do_action = DoAction;
  iface->get_name = GetActionName;
}

int Centre(int origin, int extent) {
  // Origin 10 with extent 5 gives 12, as half of 5 is cut to 2. The 64-bit sum is clamped, so a
  // rectangle at the edge of the int range does not overflow.
  return static_cast<int>(std::clamp<int64_t>(int64_t(origin) + extent / 2, INT_MIN, INT_MAX));
}

}  // namespace

// Fills the table through which ATK reaches the functions above; entries not set here keep
// AtkObject's behaviour.
void osr_ax_node_object_class_init(OsrAXNodeObjectClass* element_class) {
  G_OBJECT_CLASS(element_class)->finalize = Finalize;
  AtkObjectClass* object_class = ATK_OBJECT_CLASS(element_class);
  object_class->get_name = GetName;
  object_class->get_description = GetDescription;
  object_class->get_parent = GetParent;
  object_class->get_n_children = GetNChildren;
  object_class->ref_child = RefChild;
  object_class->get_index_in_parent = GetIndexInParent;
  object_class->get_role = GetRole;
  object_class->ref_state_set = RefStateSet;
  object_class->get_attributes = GetAttributes;
}

// GObject hands out zeroed memory, so the node, the parent and both kept texts start as null.
void osr_ax_node_object_init(OsrAXNodeObject*) {}

OsrAXNodeObject* OsrAXNodeObjectElementWithNode(client::OsrAXNode* node) {
  // The one reference from g_object_new belongs to the node, which gives it up in Destroy.
  OsrAXNodeObject* element = ElementOf(g_object_new(osr_ax_node_object_get_type(), nullptr));
  element->node_ = node;
  client::OsrAXNode* parent = node->GetParent();
  AtkObject* parent_object = nullptr;
  // A parent node counts only if it already has its own object; otherwise the view's object
  // becomes the parent, and without a view there is none.
  if (parent && parent->platform_accessibility())
    parent_object = ATK_OBJECT(parent->platform_accessibility());
  else if (platform::desktop::OpenGLView* view = ViewOf(node))
    parent_object = view->accessible();
  SetParentTo(element, parent_object);
  return element;
}

void OsrAXNodeObjectForgetNode(OsrAXNodeObject* element) {
  // Cleared before the signals, so that a listener asking back already finds the element defunct.
  element->node_ = nullptr;
  atk_object_notify_state_change(ATK_OBJECT(element), ATK_STATE_DEFUNCT, TRUE);
  // The cast holds only for elements of this class, so a parent that is the view's object gets no
  // removal signal from here.
  if (element->parent_ && OSR_IS_AX_NODE_OBJECT(element->parent_))
    OsrAXNodeObjectChildRemoved(reinterpret_cast<OsrAXNodeObject*>(element->parent_), element);
}

void OsrAXNodeObjectPropertyChanged(OsrAXNodeObject* element, const char* property) {
  // `property` has to be a property that AtkObject defines, such as "accessible-name".
  g_object_notify(G_OBJECT(element), property);
}

void OsrAXNodeObjectChildAdded(OsrAXNodeObject* element, int index, OsrAXNodeObject* child) {
  // The arguments pass through varargs unchecked, so they must keep the types ATK gives the
  // signal: an index the size of an int, then the child.
  g_signal_emit_by_name(element, "children-changed::add", index, child);
}

// Where the child was is no longer known.
void OsrAXNodeObjectChildRemoved(OsrAXNodeObject* element, OsrAXNodeObject* child) {
  g_signal_emit_by_name(element, "children-changed::remove", -1, child);
}

void OsrAXNodeObjectDoMouseClick(OsrAXNodeObject* element, cef_mouse_button_type_t button) {
  client::OsrAXNode* node = element->node_;
  CefRefPtr<CefBrowser> browser = node ? node->GetBrowser() : nullptr;
  // A forgotten element has no browser to click in.
  if (!browser)
    return;
  const CefRect rect = node->AxLocation();
  CefMouseEvent event;
  // The click goes to the middle of the node, in the view coordinates that CEF expects for mouse
  // events.
  event.x = Centre(rect.x, rect.width);
  event.y = Centre(rect.y, rect.height);
  event.modifiers = 0;
  // The fourth argument of the pair is the click count, the third tells release from press: false
  // presses, true releases. Both are needed, in this order, for the page to see one click.
  browser->GetHost()->SendMouseClickEvent(event, button, false, 1);
  browser->GetHost()->SendMouseClickEvent(event, button, true, 1);
}
