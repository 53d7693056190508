// Assistive technology's view of a windowless page: the OpenGL view's ATK
// object stands for the page once accessibility is on, and the page's
// elements under it have their roles, names, extents and focus, follow the
// page's changes, and press the page's button when asked.
#include "include/cef_parser.h"
#include "osr/osr_accessibility_node.h"
#include "osr/osr_ax_node_object.h"
#include "tests/osr/accessible_page_fixture.h"

namespace {

using namespace accessible_page_test;

using BrowserOpenGLViewAccessibilityTest = AccessiblePageTest;

TEST_F(BrowserOpenGLViewAccessibilityTest, OnceSwitchedOnTheViewHoldsThePageAndItsButton) {
  // Off, the view is a plain drawing area.
  EXPECT_EQ(atk_object_get_role(accessible_), ATK_ROLE_DRAWING_AREA);
  EXPECT_EQ(atk_object_get_n_accessible_children(accessible_), 0);
  SwitchOn();
  EXPECT_EQ(atk_object_get_role(accessible_), ATK_ROLE_PANEL);
  // Stops the test here on a wrong count, as the next line takes the child.
  ASSERT_EQ(atk_object_get_n_accessible_children(accessible_), 1);
  AtkObject* root = atk_object_ref_accessible_child(accessible_, 0);
  EXPECT_EQ(atk_object_get_parent(root), accessible_);
  g_object_unref(root);
  EXPECT_EQ(NameOf(button_), "Pay");
  // Where the page lays the button out, on the screen.
  gint x = 0, y = 0, width = 0, height = 0;
  atk_component_get_extents(ATK_COMPONENT(button_), &x, &y, &width, &height, ATK_XY_SCREEN);
  // The view's corner on the screen is subtracted, so the result does not depend on where the
  // window was placed: with the corner at (200, 100), the button would be at (250, 140).
  const platform::desktop::Point origin = view_->convertPointToScreen(platform::desktop::Point{0, 0});
  EXPECT_EQ(x - int(origin.x), 50);
  EXPECT_EQ(y - int(origin.y), 40);
  EXPECT_EQ(width, 120);
  EXPECT_EQ(height, 60);
  // From the window's corner, where the view lies in it.
  gint window_x = 0, window_y = 0;
  // Only the position is asked for; the size was checked above and ATK accepts null for it.
  atk_component_get_extents(ATK_COMPONENT(button_), &window_x, &window_y, nullptr, nullptr, ATK_XY_WINDOW);
  gint in_window_x = 0, in_window_y = 0;
  GtkWidget* area = gtk_accessible_get_widget(GTK_ACCESSIBLE(accessible_));
  // Gives the view's own offset within its toplevel, which is what separates window coordinates
  // from the page's 50 and 40.
  gtk_widget_translate_coordinates(area, gtk_widget_get_toplevel(area), 0, 0, &in_window_x, &in_window_y);
  EXPECT_EQ(window_x, in_window_x + 50);
  EXPECT_EQ(window_y, in_window_y + 40);
}

TEST_F(BrowserOpenGLViewAccessibilityTest, TheButtonsNameFollowsThePage) {
  SwitchOn();
  // The element is reached by its id as a global. `button_` is not looked up again, so the object
  // already held has to take the new name.
  Run("b.textContent = 'Paid'");
  EXPECT_TRUE(test_support::RunMainLoopUntil([&] { return NameOf(button_) == "Paid"; })) << NameOf(button_);
}

TEST_F(BrowserOpenGLViewAccessibilityTest, PressClicksTheButtonsCentreAndShowMenuClicksItsRightButton) {
  SwitchOn();
  // Action 0 is the press and action 1 the menu. The call returning true does not mean the page
  // has heard it, hence the wait on the title.
  ASSERT_TRUE(atk_action_do_action(ATK_ACTION(button_), 0));
  EXPECT_TRUE(test_support::RunMainLoopUntil([&] { return recorder_.title() == "clicked"; })) << recorder_.title();
  ASSERT_TRUE(atk_action_do_action(ATK_ACTION(button_), 1));
  EXPECT_TRUE(test_support::RunMainLoopUntil([&] { return recorder_.title() == "menu"; })) << recorder_.title();
  // The press went down at the centre: (50 + 60, 40 + 30).
  Run("b.onclick = null; b.oncontextmenu = null");
  ASSERT_TRUE(atk_action_do_action(ATK_ACTION(button_), 0));
  EXPECT_TRUE(test_support::RunMainLoopUntil([&] { return recorder_.title() == "down 0 110 70"; })) << recorder_.title();
}

TEST_F(BrowserOpenGLViewAccessibilityTest, FocusInThePageFocusesItsElement) {
  SwitchOn();
  AtkObject* field = FindRole(accessible_, ATK_ROLE_ENTRY);
  ASSERT_TRUE(field);
  EXPECT_EQ(NameOf(field), "Amount");
  bool told = false;
  g_signal_connect(field, "state-change::focused",
                   G_CALLBACK(+[](AtkObject*, gchar*, gboolean set, gpointer told) {
                     // Losing focus emits the same signal with `set` false, which must not count.
                     if (set)
                       *static_cast<bool*>(told) = true;
                   }),
                   &told);
  browser_window_->SetFocus(true);
  Run("f.focus()");
  // Both are needed: the signal shows that listeners were told, the state shows what a later query
  // would answer.
  EXPECT_TRUE(test_support::RunMainLoopUntil([&] { return told && HasState(field, ATK_STATE_FOCUSED); }));
  EXPECT_FALSE(HasState(button_, ATK_STATE_FOCUSED));
  EXPECT_EQ(static_cast<client::BrowserOpenGLView*>(view_)->accessibilityFocusedUIElement(), field);
  // The handler writes to a local of this test, so it is disconnected before that local goes, and
  // while the field is still referenced.
  g_signal_handlers_disconnect_by_data(field, &told);
  g_object_unref(field);
}

// Accessibility is not switched on here: the test hands event lists straight to the view, so the
// tree is exactly what the JSON says, and results are checked at once without running the main
// loop.
TEST_F(BrowserOpenGLViewAccessibilityTest, EveryTreeChangePostsOneValueChangeForTheView) {
  int changes = 0;
  g_signal_connect(accessible_, "property-change::accessible-value", G_CALLBACK(CountNotification), &changes);
  CefString error;
  auto* view = static_cast<client::BrowserOpenGLView*>(view_);
  // Two events in one list, a new tree and a focus, must add up to a single notification. Node 1
  // is the root, and its description becomes that of the view.
  view->UpdateAccessibilityTree(CefParseJSONAndReturnError(
      "[{\"event_type\":\"layoutComplete\",\"update\":{\"root_id\":1,\"nodes\":[{\"id\":1,\"attributes\":"
      "{\"description\":\"till\",\"value\":\"v\"}}]}},"
      "{\"event_type\":\"focus\",\"id\":1,\"update\":{}}]",
      JSON_PARSER_RFC, error));
  EXPECT_EQ(changes, 1);
  EXPECT_STREQ(atk_object_get_description(accessible_), "till");
  // Taking the child adds a reference. The focused element was just compared equal to it, so the
  // next line releases that reference through the other pointer.
  EXPECT_EQ(view->accessibilityFocusedUIElement(), atk_object_ref_accessible_child(accessible_, 0));
  g_object_unref(view->accessibilityFocusedUIElement());
  // An empty list still counts as an update, taking the count from 1 to 2.
  view->UpdateAccessibilityTree(CefParseJSONAndReturnError("[]", JSON_PARSER_RFC, error));
  EXPECT_EQ(changes, 2);
  // A focus event for a node not known focuses the root.
  AtkObject* root = atk_object_ref_accessible_child(accessible_, 0);
  bool told = false;
  // The handler stores the latest `set` rather than only a true one, so a focus followed by its
  // loss would leave `told` false.
  g_signal_connect(root, "state-change::focused", G_CALLBACK(+[](AtkObject*, gchar*, gboolean set, gpointer told) {
                     *static_cast<bool*>(told) = set;
                   }),
                   &told);
  // Node 1 is the only node in the tree, so id 7 matches nothing.
  view->UpdateAccessibilityTree(
      CefParseJSONAndReturnError("[{\"event_type\":\"focus\",\"id\":7,\"update\":{}}]", JSON_PARSER_RFC, error));
  EXPECT_TRUE(told);
  // Without a root nothing is told, and the view has no children.
  view->UpdateAccessibilityTree(CefParseJSONAndReturnError(
      "[{\"event_type\":\"layoutComplete\",\"update\":{\"node_id_to_clear\":1}}]", JSON_PARSER_RFC, error));
  EXPECT_EQ(atk_object_get_n_accessible_children(accessible_), 0);
  // Expects an empty string, not null: EXPECT_STREQ tells the two apart.
  EXPECT_STREQ(atk_object_get_description(accessible_), "");
  g_signal_handlers_disconnect_by_data(accessible_, &changes);
  g_signal_handlers_disconnect_by_data(root, &told);
  g_object_unref(root);
}

TEST_F(BrowserOpenGLViewAccessibilityTest, ANodesTextAndValueEventsAreTheViewsNameAndValueChanges) {
  auto* view = static_cast<client::BrowserOpenGLView*>(view_);
  CefString error;
  view->UpdateAccessibilityTree(CefParseJSONAndReturnError(
      "[{\"event_type\":\"layoutComplete\",\"update\":{\"root_id\":1,\"nodes\":[{\"id\":1}]}}]",
      JSON_PARSER_RFC, error));
  // Nodes are reached through the view's one child.
  AtkObject* root = atk_object_ref_accessible_child(accessible_, 0);
  // The cast further down reads a field of this object, so a null must end the test here.
  ASSERT_TRUE(root);
  int names = 0, values = 0;
  g_signal_connect(accessible_, "property-change::accessible-name", G_CALLBACK(CountNotification), &names);
  g_signal_connect(accessible_, "property-change::accessible-value", G_CALLBACK(CountNotification), &values);
  // How many name and value notifications one event of each type causes on the view. A text
  // selection counts as a value change, and scrolling causes neither.
  const struct {
    const char* event_type;
    int names, values;
  } cases[] = {
      {"textChanged", 1, 0},
      {"valueChanged", 0, 1},
      {"textSelectionChanged", 0, 1},
      {"scrollPositionChanged", 0, 0},
  };
  // The cast is unchecked and relies on the view's child being an OsrAXNodeObject. The event is
  // raised on this node while the handlers listen on the view's object, so the counts show that it
  // is passed up.
  client::OsrAXNode* node = reinterpret_cast<OsrAXNodeObject*>(root)->node_;
  for (const auto& c : cases) {
    // Reset for each row, so that a count left by one event type cannot satisfy the next.
    names = values = 0;
    node->NotifyAccessibilityEvent(c.event_type);
    EXPECT_EQ(names, c.names) << c.event_type;
    EXPECT_EQ(values, c.values) << c.event_type;
  }
  // Handlers are matched by their data pointer, so each counter needs its own call.
  g_signal_handlers_disconnect_by_data(accessible_, &names);
  g_signal_handlers_disconnect_by_data(accessible_, &values);
  g_object_unref(root);
}

}  // namespace
