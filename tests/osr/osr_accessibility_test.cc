// The page's accessibility tree as the browser's event lists build it, and
// the accessible objects of its nodes, without a browser: the lists are
// plain data.
#include <atk/atk.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <climits>
#include <utility>
#include <string>
#include <vector>

#include "include/cef_parser.h"
#include "osr/osr_accessibility_helper.h"
#include "osr/osr_accessibility_node.h"
#include "osr/osr_ax_node_object.h"

namespace {

using client::OsrAccessibilityHelper;
using client::OsrAXNode;

// A parse error fails the test with the parser's message but does not stop it: the null value is
// still returned, and the helper is then built or updated with it.
CefRefPtr<CefValue> Events(const std::string& json) {
  CefString error;
  CefRefPtr<CefValue> value = CefParseJSONAndReturnError(json, JSON_PARSER_RFC, error);
  EXPECT_TRUE(value) << error.ToString() << " in " << json;
  return value;
}

// One "layoutComplete" event with `update` as its update.
CefRefPtr<CefValue> Layout(const std::string& update) {
  // The update is pasted in as JSON text, so it has to be a complete value with its own braces.
  return Events("[{\"event_type\":\"layoutComplete\",\"update\":" + update + "}]");
}

// Only the ids asked for can be reported, in the order they were given, so a test has to name the
// ids it expects to be absent as well.
std::vector<int> Ids(const OsrAccessibilityHelper& tree, std::vector<int> candidates) {
  std::vector<int> present;
  for (int id : candidates) {
    if (tree.GetNode(id))
      present.push_back(id);
  }
  return present;
}

// ATK hands over a new reference to the state set, which is released here once the answer has been
// copied out.
bool IsDefunct(AtkObject* object) {
  AtkStateSet* states = atk_object_ref_state_set(object);
  const bool defunct = atk_state_set_contains_state(states, ATK_STATE_DEFUNCT);
  g_object_unref(states);
  return defunct;
}

bool IsFocused(AtkObject* object) {
  AtkStateSet* states = atk_object_ref_state_set(object);
  const bool focused = atk_state_set_contains_state(states, ATK_STATE_FOCUSED);
  g_object_unref(states);
  return focused;
}

// An attribute that is absent gives "(none)", which keeps it apart from one that is present with
// an empty value. The list belongs to the caller and is freed only after the value has been copied
// into the string.
std::string Attribute(AtkObject* object, const char* name) {
  AtkAttributeSet* attributes = atk_object_get_attributes(object);
  std::string found = "(none)";
  for (GSList* item = attributes; item; item = item->next) {
    auto* attribute = static_cast<AtkAttribute*>(item->data);
    if (std::string(attribute->name) == name)
      found = attribute->value;
  }
  atk_attribute_set_free(attributes);
  return found;
}

// The result is used as a borrowed pointer: callers do not unref it, and a test that looks at an
// element after its node has gone takes a reference of its own first.
AtkObject* Element(OsrAXNode* node) { return ATK_OBJECT(node->GetNativeAccessibleObject(nullptr)); }

class OsrAccessibilityTest : public testing::Test {
 protected:
  // The toolkit has made its accessible objects, and ATK's interfaces with
  // them, before the page's, as in the application.
  static void SetUpTestSuite() {
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
    // A new widget's reference is floating. Sinking it makes it the test's own, so the button is
    // still valid after gtk_widget_destroy and goes with the final unref.
    GtkWidget* button = GTK_WIDGET(g_object_ref_sink(gtk_button_new()));
    // Asking for the accessible is what makes GTK create it; the button itself is not needed
    // afterwards.
    ASSERT_TRUE(ATK_IS_ACTION(gtk_widget_get_accessible(button)));
    gtk_widget_destroy(button);
    g_object_unref(button);
  }
};

// Node 1 names children 2 and 3, but only 2 has a node, so the root shows one child. The id 3 is
// still remembered: when its node comes in a later list, the count rises to two without node 1
// being sent again.
TEST_F(OsrAccessibilityTest, TheFirstListBuildsTheTreeAndUnknownChildrenAreLeftOut) {
  OsrAccessibilityHelper tree(
      Layout("{\"root_id\":1,\"nodes\":[{\"id\":1,\"role\":\"rootWebArea\",\"child_ids\":[2,3]},{\"id\":2}]}"),
      nullptr);
  EXPECT_EQ(Ids(tree, {1, 2, 3}), (std::vector<int>{1, 2}));
  ASSERT_TRUE(tree.GetRootNode());
  EXPECT_EQ(tree.GetRootNode()->node_id(), 1);
  AtkObject* root = Element(tree.GetRootNode());
  ASSERT_EQ(atk_object_get_n_accessible_children(root), 1);
  AtkObject* child = atk_object_ref_accessible_child(root, 0);
  // The same node has to give the same object each time, or an assistive tool would take one
  // element for two.
  EXPECT_EQ(child, Element(tree.GetNode(2)));
  // The child's parent is the element it was reached through.
  EXPECT_EQ(atk_object_get_parent(child), root);
  EXPECT_EQ(atk_object_get_index_in_parent(child), 0);
  // An element answers for any point asked of it.
  AtkObject* hit = atk_component_ref_accessible_at_point(ATK_COMPONENT(child), -5, 9999, ATK_XY_WINDOW);
  EXPECT_EQ(hit, child);
  g_object_unref(hit);
  g_object_unref(child);
  // Node 3 arrives later and takes its place.
  tree.UpdateAccessibilityTree(Layout("{\"nodes\":[{\"id\":3}]}"));
  // The new list carries neither a root id nor node 1, so the root and its child ids must have
  // survived the update.
  EXPECT_EQ(atk_object_get_n_accessible_children(root), 2);
}

// Clearing node 1 also takes 2 and 3, which are reached through the child ids. Node 9 is in
// nobody's child list, so it stays and can be made the root afterwards.
TEST_F(OsrAccessibilityTest, ClearingTheRootRemovesItsSubtreeAndItsElementsGoDefunct) {
  OsrAccessibilityHelper tree(
      Layout("{\"root_id\":1,\"nodes\":[{\"id\":1,\"child_ids\":[2]},{\"id\":2,\"child_ids\":[3]},{\"id\":3},"
             "{\"id\":9}]}"),
      nullptr);
  // These references keep the two elements alive once their nodes are gone, so that their states
  // can still be asked for. They are released at the end of the test.
  AtkObject* root = ATK_OBJECT(g_object_ref(Element(tree.GetNode(1))));
  AtkObject* leaf = ATK_OBJECT(g_object_ref(Element(tree.GetNode(3))));
  int defunct_signals = 0;
  // The handler counts only the defunct state being switched on, so other state changes do not
  // disturb the total. The unary plus turns the lambda into the plain function pointer that
  // G_CALLBACK can cast.
  auto count = +[](AtkObject*, gchar* state, gboolean set, gpointer counter) {
    if (std::string(state) == "defunct" && set)
      ++*static_cast<int*>(counter);
  };
  g_signal_connect(root, "state-change", G_CALLBACK(count), &defunct_signals);
  g_signal_connect(leaf, "state-change", G_CALLBACK(count), &defunct_signals);
  tree.UpdateAccessibilityTree(Layout("{\"node_id_to_clear\":1}"));
  EXPECT_FALSE(tree.GetRootNode());
  // Nodes no clear named stay.
  EXPECT_EQ(Ids(tree, {1, 2, 3, 9}), (std::vector<int>{9}));
  // One signal from the root and one from the leaf: each element announces its end exactly once,
  // also the one two levels down.
  EXPECT_EQ(defunct_signals, 2);
  EXPECT_TRUE(IsDefunct(root));
  EXPECT_TRUE(IsDefunct(leaf));
  // A defunct element answers nothing and does nothing.
  EXPECT_EQ(atk_object_get_name(root), nullptr);
  EXPECT_EQ(atk_object_get_n_accessible_children(root), 0);
  EXPECT_FALSE(atk_action_do_action(ATK_ACTION(root), 0));
  EXPECT_EQ(atk_component_ref_accessible_at_point(ATK_COMPONENT(root), 0, 0, ATK_XY_SCREEN), nullptr);
  // An update with nothing but a root id is enough to move the root to a node that is already
  // known.
  tree.UpdateAccessibilityTree(Layout("{\"root_id\":9}"));
  EXPECT_EQ(tree.GetRootNode(), tree.GetNode(9));
  g_object_unref(leaf);
  g_object_unref(root);
}

// Nodes 1 and 2 name each other and themselves, and 3 names 1. Clearing 2 has to walk through all
// three and still finish, which it can only do if a node already being removed is not entered
// again. The root goes too, since it is among the children of 2.
TEST_F(OsrAccessibilityTest, ChildIdsThatLeadBackUpEndTheClear) {
  OsrAccessibilityHelper tree(
      Layout("{\"root_id\":1,\"nodes\":[{\"id\":1,\"child_ids\":[2,1]},{\"id\":2,\"child_ids\":[1,2,3]},"
             "{\"id\":3,\"child_ids\":[1]}]}"),
      nullptr);
  tree.UpdateAccessibilityTree(Layout("{\"node_id_to_clear\":2}"));
  EXPECT_TRUE(Ids(tree, {1, 2, 3}).empty());
}

TEST_F(OsrAccessibilityTest, AnElementOutlivesTheParentNodeItWasReachedThrough) {
  OsrAccessibilityHelper tree(
      Layout("{\"root_id\":1,\"nodes\":[{\"id\":1,\"child_ids\":[2]},{\"id\":2,\"attributes\":{\"name\":\"b\"}}]}"),
      nullptr);
  AtkObject* root = Element(tree.GetNode(1));
  // Reaching the child through the root gives it a parent element, which is the link under test.
  // The returned reference keeps the child valid until the end.
  AtkObject* child = atk_object_ref_accessible_child(root, 0);
  // The root no longer lists the child, so clearing it leaves the child.
  tree.UpdateAccessibilityTree(Layout("{\"nodes\":[{\"id\":1,\"child_ids\":[]}]}"));
  // This has to be a second update after the child list was emptied. With 2 still listed, the
  // clear would take it along and there would be no orphan to look at.
  tree.UpdateAccessibilityTree(Layout("{\"node_id_to_clear\":1}"));
  ASSERT_TRUE(tree.GetNode(2));
  EXPECT_EQ(tree.GetNode(2)->GetParent(), nullptr);
  // Neither the node nor its element may go on pointing at the parent that was removed, while the
  // child's own name must still be readable.
  EXPECT_EQ(atk_object_get_parent(child), nullptr);
  EXPECT_STREQ(atk_object_get_name(child), "b");
  g_object_unref(child);
}

TEST_F(OsrAccessibilityTest, WhatIsMalformedIsSkippedAndTheRestApplied) {
  // Each row pairs an event list with the ids that should exist afterwards. A bare object in place
  // of the list yields nothing, and a bad entry is passed over without losing its neighbours:
  // among the ids "2", 1.5 and 3 only the last is an integer. A focus event has its update applied
  // only when it carries an id.
  struct Case {
    const char* events;
    std::vector<int> nodes;
  } cases[] = {
      {"{\"event_type\":\"layoutComplete\",\"update\":{\"nodes\":[{\"id\":1}]}}", {}},
      {"[7, \"x\", {\"event_type\":\"layoutComplete\",\"update\":{\"nodes\":[{\"id\":1}]}}]", {1}},
      {"[{\"update\":{\"nodes\":[{\"id\":1}]}}, {\"event_type\":\"layoutComplete\"}]", {}},
      {"[{\"event_type\":\"scrollPositionChanged\",\"update\":{\"nodes\":[{\"id\":1}]}}]", {}},
      {"[{\"event_type\":\"focus\",\"update\":{\"nodes\":[{\"id\":1}]}}]", {}},
      {"[{\"event_type\":\"focus\",\"id\":1,\"update\":{\"nodes\":[{\"id\":1}]}}]", {1}},
      {"[{\"event_type\":\"layoutComplete\",\"update\":{\"nodes\":{\"id\":1}}}]", {}},
      {"[{\"event_type\":\"layoutComplete\",\"update\":{\"nodes\":[3,{\"role\":\"button\"},{\"id\":2}]}}]", {2}},
      {"[{\"event_type\":\"layoutComplete\",\"update\":7}]", {}},
      {"[{\"event_type\":\"layoutComplete\",\"update\":{\"nodes\":[{\"id\":\"2\"},{\"id\":1.5},{\"id\":3}]}}]", {3}},
  };
  for (const Case& c : cases) {
    OsrAccessibilityHelper tree(Events(c.events), nullptr);
    // Zero is among the ids asked for because a missing or mistyped id that was read as 0 would
    // show up there.
    EXPECT_EQ(Ids(tree, {0, 1, 2, 3}), c.nodes) << c.events;
  }
  // A null value in place of a list gives an empty tree.
  OsrAccessibilityHelper tree(nullptr, nullptr);
  EXPECT_FALSE(tree.GetRootNode());
}

TEST_F(OsrAccessibilityTest, UpdatesChangeOnlyWhatTheySay) {
  OsrAccessibilityHelper tree(
      Layout("{\"nodes\":[{\"id\":1,\"role\":\"button\",\"child_ids\":[4],\"attributes\":{\"name\":\"Pay\","
             "\"value\":\"v\",\"description\":\"d\"}}]}"),
      nullptr);
  OsrAXNode* node = tree.GetNode(1);
  // The first entry has no id, so its role "link" must reach no node. The second changes one
  // attribute of node 1, and everything it does not mention is checked below to be as before.
  tree.UpdateAccessibilityTree(Layout("{\"nodes\":[{\"role\":\"link\"},{\"id\":1,\"attributes\":{\"value\":\"w\"}}]}"));
  // The pointer taken before the update is still used here, so a known node has to be changed in
  // place and not replaced.
  EXPECT_EQ(node->role().ToString(), "button");
  EXPECT_EQ(node->name().ToString(), "Pay");
  EXPECT_EQ(node->value().ToString(), "w");
  EXPECT_EQ(node->description().ToString(), "d");
  EXPECT_EQ(node->child_ids(), (std::vector<int>{4}));
  // Child ids that are not a list leave none.
  tree.UpdateAccessibilityTree(Layout("{\"nodes\":[{\"id\":1,\"child_ids\":5}]}"));
  // Leaving child_ids out keeps the old list, as above, but giving it with a wrong type empties
  // it.
  EXPECT_TRUE(node->child_ids().empty());
  AtkObject* element = Element(node);
  EXPECT_STREQ(atk_object_get_name(element), "Pay");
  EXPECT_STREQ(atk_object_get_description(element), "d");
  EXPECT_EQ(Attribute(element, "value"), "w");
}

// Fractions are cut towards zero, so -10.9 becomes -10 and -0.5 becomes 0. Numbers outside the int
// range stop at INT_MAX or INT_MIN, and a coordinate that is missing or not a number counts as 0.
TEST_F(OsrAccessibilityTest, LocationsAreTruncatedClampedAndMovedByTheirContainers) {
  struct Case {
    const char* location;
    CefRect stored;
  } cases[] = {
      {"{\"x\":10.9,\"y\":20.5,\"width\":30.2,\"height\":40.7}", CefRect(10, 20, 30, 40)},
      {"{\"x\":-10.9,\"y\":-0.5,\"width\":1,\"height\":2}", CefRect(-10, 0, 1, 2)},
      {"{\"x\":1e300,\"y\":-1e300,\"width\":5e12,\"height\":3}", CefRect(INT_MAX, INT_MIN, INT_MAX, 3)},
      {"{\"x\":\"7\",\"width\":4}", CefRect(0, 0, 4, 0)},
  };
  for (const Case& c : cases) {
    OsrAccessibilityHelper tree(Layout(std::string("{\"nodes\":[{\"id\":1,\"location\":") + c.location + "}]}"),
                                nullptr);
    const CefRect& stored = tree.GetNode(1)->location();
    EXPECT_EQ(stored, c.stored) << c.location << ": " << stored.x << "," << stored.y << "," << stored.width << ","
                                << stored.height;
  }
  OsrAccessibilityHelper tree(
      Layout("{\"nodes\":[{\"id\":1,\"location\":{\"x\":5,\"y\":5,\"width\":3,\"height\":4},"
             "\"offset_container_id\":2},{\"id\":2,\"location\":{\"x\":100,\"y\":50,\"width\":9,\"height\":9},"
             "\"offset_container_id\":8}]}"),
      nullptr);
  // The container's origin is added to the node's own: 5 + 100 = 105 and 5 + 50 = 55, with the
  // size untouched. Container 8 has no node, so the chain ends there.
  EXPECT_EQ(tree.GetNode(1)->AxLocation(), CefRect(105, 55, 3, 4));
  // Containers that lead back to the node add each one once.
  tree.UpdateAccessibilityTree(Layout("{\"nodes\":[{\"id\":2,\"offset_container_id\":1}]}"));
  // Nodes 1 and 2 now contain each other. From node 1 the sum is 5 + 100 and stops on coming back
  // to 1; from node 2 it is 100 + 5, so both land on the same point with their own sizes.
  EXPECT_EQ(tree.GetNode(1)->AxLocation(), CefRect(105, 55, 3, 4));
  EXPECT_EQ(tree.GetNode(2)->AxLocation(), CefRect(105, 55, 9, 9));
  // Sums past what an int holds stop at its end.
  tree.UpdateAccessibilityTree(Layout("{\"nodes\":[{\"id\":2,\"location\":{\"x\":2147483647,\"y\":0}}]}"));
  // Here 5 + 2147483647 would overflow an int and come out negative if it were added without a
  // limit.
  EXPECT_EQ(tree.GetNode(1)->AxLocation().x, INT_MAX);
}

// Names are matched with their case, so "BUTTON" is not "button". A name outside the table gets
// the unknown role and is handed on as the role description. "ignored" has the unknown role as
// well but no description, which shows that the table does hold it.
TEST_F(OsrAccessibilityTest, RolesFollowTheTableAndUnknownNamesStayVisible) {
  struct Case {
    const char* role;
    AtkRole atk_role;
    const char* description;
  } cases[] = {
      {"button", ATK_ROLE_PUSH_BUTTON, "(none)"},
      {"BUTTON", ATK_ROLE_UNKNOWN, "BUTTON"},
      {"", ATK_ROLE_UNKNOWN, ""},
      {"staticText", ATK_ROLE_STATIC, "(none)"},
      {"textField", ATK_ROLE_ENTRY, "(none)"},
      {"genericContainer", ATK_ROLE_PANEL, "(none)"},
      {"link", ATK_ROLE_LINK, "(none)"},
      {"checkBox", ATK_ROLE_CHECK_BOX, "(none)"},
      {"tab", ATK_ROLE_RADIO_BUTTON, "(none)"},
      {"ignored", ATK_ROLE_UNKNOWN, "(none)"},
      {"rootWebArea", ATK_ROLE_UNKNOWN, "rootWebArea"},
  };
  for (const Case& c : cases) {
    OsrAccessibilityHelper tree(Layout(std::string("{\"nodes\":[{\"id\":1,\"role\":\"") + c.role + "\"}]}"), nullptr);
    AtkObject* element = Element(tree.GetNode(1));
    EXPECT_EQ(atk_object_get_role(element), c.atk_role) << c.role;
    EXPECT_EQ(Attribute(element, "roledescription"), c.description) << c.role;
  }
  OsrAccessibilityHelper tree(Layout("{\"nodes\":[{\"id\":1}]}"), nullptr);
  EXPECT_EQ(atk_object_get_role(Element(tree.GetNode(1))), ATK_ROLE_UNKNOWN);
  // A node sent without a role behaves like one with an empty role: the description is present but
  // empty.
  EXPECT_EQ(Attribute(Element(tree.GetNode(1)), "roledescription"), "");
}

TEST_F(OsrAccessibilityTest, TheFocusedStateFollowsFocusEventsAndTreeData) {
  OsrAccessibilityHelper tree(
      Layout("{\"root_id\":1,\"has_tree_data\":true,\"tree_data\":{\"focus_id\":2},"
             "\"nodes\":[{\"id\":1,\"child_ids\":[2,3]},{\"id\":2},{\"id\":3}]}"),
      nullptr);
  // The focus id comes in the same update as the nodes, and ahead of them in the text, yet it must
  // hold for node 2 once the tree is built.
  EXPECT_TRUE(IsFocused(Element(tree.GetNode(2))));
  EXPECT_FALSE(IsFocused(Element(tree.GetNode(3))));
  // A focus event moves the focus by its own id; the update beside it may be empty. The state has
  // to leave node 2 as well as arrive at node 3.
  tree.UpdateAccessibilityTree(Events("[{\"event_type\":\"focus\",\"id\":3,\"update\":{}}]"));
  EXPECT_FALSE(IsFocused(Element(tree.GetNode(2))));
  EXPECT_TRUE(IsFocused(Element(tree.GetNode(3))));
  // Tree data without its flag is not read.
  tree.UpdateAccessibilityTree(Layout("{\"tree_data\":{\"focus_id\":2}}"));
  EXPECT_TRUE(IsFocused(Element(tree.GetNode(3))));
}

// Index 2 is one past the last action and must be refused rather than looked up.
TEST_F(OsrAccessibilityTest, ElementsOfferPressAndShowMenu) {
  OsrAccessibilityHelper tree(Layout("{\"nodes\":[{\"id\":1}]}"), nullptr);
  AtkAction* action = ATK_ACTION(Element(tree.GetNode(1)));
  ASSERT_EQ(atk_action_get_n_actions(action), 2);
  EXPECT_STREQ(atk_action_get_name(action, 0), "press");
  EXPECT_STREQ(atk_action_get_name(action, 1), "showmenu");
  EXPECT_FALSE(atk_action_do_action(action, 2));
}

// What an element's listeners hear.
struct Heard {
  // The changed properties' names in the order they were announced, so a property announced twice
  // would be seen twice.
  std::vector<std::string> properties;
  // The elements are kept as bare pointers without a reference, good for comparing but not for use
  // after the element may have gone.
  std::vector<std::pair<std::string, AtkObject*>> children;

  // The handlers are given this object's address, so it must neither move nor be destroyed while
  // they are connected. The test disconnects them by that same address.
  void Listen(AtkObject* element) {
    g_signal_connect(element, "property-change", G_CALLBACK(+[](AtkObject*, AtkPropertyValues* values, gpointer heard) {
                       static_cast<Heard*>(heard)->properties.push_back(values->property_name);
                     }),
                     this);
    // The signal's detail tells additions from removals, so each gets a handler of its own and
    // both append to one list, which keeps their order.
    g_signal_connect(element, "children-changed::add",
                     G_CALLBACK(+[](AtkObject*, guint, gpointer child, gpointer heard) {
                       static_cast<Heard*>(heard)->children.push_back({"add", ATK_OBJECT(child)});
                     }),
                     this);
    g_signal_connect(element, "children-changed::remove",
                     G_CALLBACK(+[](AtkObject*, guint, gpointer child, gpointer heard) {
                       static_cast<Heard*>(heard)->children.push_back({"remove", ATK_OBJECT(child)});
                     }),
                     this);
  }
};

TEST_F(OsrAccessibilityTest, ElementsHearOfTheirNewTextsAndChildren) {
  OsrAccessibilityHelper tree(
      Layout("{\"root_id\":1,\"nodes\":[{\"id\":1,\"role\":\"button\",\"child_ids\":[2,3],"
             "\"attributes\":{\"name\":\"Pay\"}},{\"id\":2},{\"id\":3}]}"),
      nullptr);
  AtkObject* root = Element(tree.GetNode(1));
  // Reached through the root, whose children they are.
  AtkObject* kept = atk_object_ref_accessible_child(root, 0);
  // Both references are dropped right below. The pointers are kept to compare with what the
  // signals deliver later.
  AtkObject* moved = atk_object_ref_accessible_child(root, 1);
  g_object_unref(kept);
  g_object_unref(moved);
  Heard heard;
  heard.Listen(root);
  // A new name, the same description; child 3 leaves the list and child 4
  // comes after the node that names it.
  tree.UpdateAccessibilityTree(
      Layout("{\"nodes\":[{\"id\":1,\"role\":\"button\",\"child_ids\":[2,4],\"attributes\":{\"name\":\"Paid\"}},"
             "{\"id\":4}]}"));
  // The name went from "Pay" to "Paid". The role was sent again with its old value, and nothing
  // may be announced for that.
  EXPECT_EQ(heard.properties, std::vector<std::string>{"accessible-name"});
  // Child 2 is in both lists and is not reported. The removal of 3 comes before the addition of 4,
  // and 4 can be announced only once its node exists, which is after node 1 was read.
  ASSERT_EQ(heard.children.size(), 2u);
  EXPECT_EQ(heard.children[0], std::make_pair(std::string("remove"), moved));
  EXPECT_EQ(heard.children[1].first, "add");
  EXPECT_EQ(heard.children[1].second, Element(tree.GetNode(4)));
  // Nobody has fetched node 4 through the root, so the announcement itself must have given it its
  // parent.
  EXPECT_EQ(atk_object_get_parent(heard.children[1].second), root);
  // A child that goes is a child lost.
  heard.children.clear();
  tree.UpdateAccessibilityTree(Layout("{\"node_id_to_clear\":2}"));
  // Node 1 is not in this update; the clear of node 2 alone has to make the parent report the
  // loss, and with the same element that was handed out before.
  EXPECT_EQ(heard.children, (std::vector<std::pair<std::string, AtkObject*>>{{"remove", kept}}));
  // The listener is declared after the tree and so is destroyed before it. Without this, a signal
  // sent while the tree is torn down could reach a listener that no longer exists.
  g_signal_handlers_disconnect_by_data(root, &heard);
}

}  // namespace
