/*
 * Checks view geometry, parenting, layers, actions and images in two sets of tests. The first
 * works on the objects alone and reads the results straight back. The second puts a window on the
 * display through ShownWindow, reads GTK's allocations and drives the controls with xdotool.
 * Frames count y upwards from the parent's bottom edge while GTK counts it downwards from the top,
 * so the second set converts between the two by hand. What passes through the display arrives
 * late, so those tests wait with WaitOnDisplay before they go on.
 */
#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include "platform/desktop/button.h"
#include "platform/desktop/control.h"
#include "platform/desktop/gdk_geometry.h"
#include "platform/desktop/image_view.h"
#include "platform/desktop/text_field.h"
#include "platform/desktop/view.h"
#include "platform/desktop/window.h"
#include "tests/platform/desktop/test_application.h"
#include "tests/support/display_tools.h"

namespace {

using namespace platform::desktop;

TEST(ViewTest, SubviewsFollowTheirMasks) {
  const struct {
    unsigned mask;
    Rect after;
  } cases[] = {
      {kViewNotSizable, MakeRect(10, 20, 30, 40)},
      {kViewMaxXMargin | kViewMinYMargin, MakeRect(10, 120, 30, 40)},
      {kViewWidthSizable | kViewMinYMargin, MakeRect(10, 120, 80, 40)},
      {kViewWidthSizable | kViewHeightSizable, MakeRect(10, 20, 80, 140)},
      {kViewMinXMargin | kViewMaxXMargin, MakeRect(35, 20, 30, 40)},
  };
  // The parent grows by 50 across and 100 up, and the mask names the parts that take the growth. A
  // sizable width goes from 30 to 80, a flexible bottom margin lifts y from 20 to 120, and two
  // flexible side margins share the 50, which moves x from 10 to 35.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mask);
    CefRefPtr<View> parent = new View(MakeRect(0, 0, 200, 200));
    CefRefPtr<View> child = new View(MakeRect(10, 20, 30, 40));
    child->setAutoresizingMask(c.mask);
    parent->addSubview(child);
    parent->setFrameSize(Size{250, 300});
    EXPECT_EQ(child->frame(), c.after);
  }
}

TEST(ViewTest, MovingAViewBetweenParents) {
  CefRefPtr<View> first = new View();
  CefRefPtr<View> second = new View();
  // A raw pointer holds no reference, so once added the child lives by its parent's reference
  // alone. If the move dropped that before the new parent took its own, the checks below would
  // read a freed view.
  View* child = new View();
  first->addSubview(child);
  second->addSubview(child);  // Leaves the first parent without being freed.
  EXPECT_TRUE(first->subviews().empty());
  ASSERT_EQ(second->subviews().size(), 1u);
  EXPECT_EQ(child->superview(), second.get());
  second->addSubview(second);  // A view is never its own subview.
  EXPECT_EQ(second->subviews().size(), 1u);
}

TEST(ViewTest, LayerBacking) {
  CefRefPtr<View> view = new View(MakeRect(5, 5, 40, 30));
  EXPECT_EQ(view->layer(), nullptr);
  view->setWantsLayer(true);
  ASSERT_NE(view->layer(), nullptr);
  // The layer lies in the view's own coordinates: it takes the size, and the view's origin of (5,
  // 5) does not appear in it.
  EXPECT_EQ(view->layer()->frame, MakeRect(0, 0, 40, 30));
}

// Notes the last action and accepts it only with a sender. The note is made before the answer, so
// a test can tell an action that was refused from one that never arrived.
class Target : public Responder {
 public:
  std::string performed;
  bool tryToPerform(const std::string& action, void* sender) override {
    performed = action;
    return sender != nullptr;
  }
};

TEST(ViewTest, ControlsSendTheirActionWhenEnabled) {
  Target target;
  CefRefPtr<Control> control = new Control();
  EXPECT_FALSE(control->performClick());  // No target.
  control->setTarget(&target);
  control->setAction("goBack:");
  control->setEnabled(false);
  EXPECT_FALSE(control->performClick());
  // The empty record shows that the disabled control held the action back, not that the target
  // turned it down.
  EXPECT_EQ(target.performed, "");
  control->setEnabled(true);
  EXPECT_TRUE(control->performClick());
  EXPECT_EQ(target.performed, "goBack:");
}

TEST(ViewTest, ImagesComeFromTheResourceFolder) {
  CefRefPtr<Image> logo = Image::imageNamed("icon_qidong");
  ASSERT_NE(logo, nullptr);
  EXPECT_EQ(logo->size(), (Size{264, 42}));
  EXPECT_EQ(Image::imageNamed("no_such_picture"), nullptr);
  // The last part of this name loads on its own above, but a path that climbs out of the folder
  // yields null like an unknown name.
  EXPECT_EQ(Image::imageNamed("../icon_qidong"), nullptr);
  CefRefPtr<ImageView> empty = new ImageView(nullptr);
  EXPECT_EQ(empty->frame(), Rect());
  // Without a frame of its own the view takes the image's size at the origin; with a null image,
  // as above, the frame is empty.
  CefRefPtr<ImageView> shown = new ImageView(logo);
  EXPECT_EQ(shown->frame(), MakeRect(0, 0, 264, 42));
}

}  // namespace

namespace on_display {

using desktop_test::TestApplication;
using test_support::WaitOnDisplay;

// GTK gives a widget without a window of its own a position relative to the nearest ancestor that
// has one, not to its parent. That is why the tests add the content's own position to what they
// expect.
GdkRectangle AllocationOf(GtkWidget* widget) {
  GtkAllocation area;
  gtk_widget_get_allocation(widget, &area);
  return area;
}

// The control's own widget inside its view's container.
GtkWidget* OnlyChild(GtkWidget* container) {
  // The list belongs to the caller and is freed here, while the widgets stay the container's. No
  // child, or more than one, gives null.
  GList* children = gtk_container_get_children(GTK_CONTAINER(container));
  GtkWidget* child = children && !children->next ? GTK_WIDGET(children->data) : nullptr;
  g_list_free(children);
  return child;
}

bool SameArea(const GdkRectangle& a, const GdkRectangle& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// A window on the display whose content is `size`, shown and key.
CefRefPtr<Window> ShownWindow(Size size) {
  CefRefPtr<Window> window = new Window(MakeRect(200, 200, size.width, size.height), kWindowStyleMaskTitled);
  window->makeKeyAndOrderFront();
  EXPECT_TRUE(WaitOnDisplay([&] {
    // Waits for three things that settle separately: the focus, the frame as the display reports
    // it, and GTK's layout of the content. A timeout marks the test as failed but still returns
    // the window.
    const auto shown = test_support::ShownOf(window.get());
    return window->isKeyWindow() && shown && shown->frame == window->frame() &&
           AllocationOf(window->contentView()->widget()).height == int(size.height);
  }));
  return window;
}

// Clicks the middle of a view, as a person would.
bool Click(const Window* window, const View* view) {
  // The window must already be on the display, and the view must be a direct child of the content
  // view, since its frame is read as content coordinates.
  const auto shown = test_support::ShownOf(window);
  const Rect frame = view->frame();
  const Size content = window->contentView()->frame().size;
  // The content's top-left corner on the display, then the view inside it.
  const GdkRectangle client = platform::desktop::GdkRectFromRect(shown->client);
  const int x = client.x + int(frame.origin.x + frame.size.width / 2);
  // Turns the upward y into a downward one. For a frame of (20, 240, 120, 30) in content 300 high,
  // the middle is 300 - 270 + 15 = 45 below the content's top. Any height the client area has
  // beyond the content is added first.
  const int y = client.y + client.height - int(content.height) + int(content.height - frame.maxY() + frame.size.height / 2);
  return test_support::RunTool({"xdotool", "mousemove", "--sync", std::to_string(x), std::to_string(y), "click", "1"})
      .has_value();
}

TEST(ViewOnDisplayTest, ViewsArePlacedByTheirFramesAndFollowTheWindow) {
  TestApplication();
  CefRefPtr<Window> window = ShownWindow(Size{400, 300});
  View* content = window->contentView();
  CefRefPtr<View> child = new View(MakeRect(10, 20, 100, 50));
  child->setAutoresizingMask(kViewWidthSizable | kViewMinYMargin);
  content->addSubview(child);
  CefRefPtr<View> grandchild = new View(MakeRect(5, 5, 20, 10));
  child->addSubview(grandchild);
  const GdkRectangle base = AllocationOf(content->widget());
  // GTK's top-left origin: the child's top edge is 300 - 20 - 50 down.
  ASSERT_TRUE(WaitOnDisplay([&] {
    return SameArea(AllocationOf(child->widget()), GdkRectangle{base.x + 10, base.y + 230, 100, 50});
  }));
  // Positions add up through the parents: 10 + 5 across, and 230 + (50 - 5 - 10) = 265 down.
  EXPECT_TRUE(SameArea(AllocationOf(grandchild->widget()), GdkRectangle{base.x + 15, base.y + 265, 20, 10}));
  child->setHidden(true);
  EXPECT_FALSE(gtk_widget_get_visible(child->widget()));
  child->setHidden(false);

  // The window grows by 100 each way: the child keeps its distance from the
  // top and takes the width.
  window->setFrame(window->frameRectForContentRect(MakeRect(200, 100, 500, 400)), true);
  EXPECT_EQ(child->frame(), MakeRect(10, 120, 200, 50));
  ASSERT_TRUE(WaitOnDisplay([&] {
    // The top edge is where it was, 400 - 120 - 50 = 230 down, because the added height went into
    // the margin below the child.
    return SameArea(AllocationOf(child->widget()), GdkRectangle{base.x + 10, base.y + 230, 200, 50});
  }));
  // A view taken out leaves the display with it.
  child->removeFromSuperview();
  EXPECT_EQ(gtk_widget_get_parent(child->widget()), nullptr);
}

class Target : public Responder {
 public:
  std::vector<std::string> performed;
  std::string text;
  bool tryToPerform(const std::string& action, void* sender) override {
    performed.push_back(action);
    // A void pointer may only be cast back to the type it was made from, so the sender has to
    // arrive as a Control pointer. For a button the dynamic cast gives null and the text stays as
    // it was.
    if (auto* field = dynamic_cast<TextField*>(static_cast<Control*>(sender)))
      text = field->stringValue();
    return true;
  }
};

TEST(ViewOnDisplayTest, ButtonsAndTextFieldsTakeRealInput) {
  TestApplication();
  CefRefPtr<Window> window = ShownWindow(Size{400, 300});
  Target target;
  CefRefPtr<Button> button = new Button(MakeRect(20, 240, 120, 30));
  button->setTitle("Reload");
  button->setTarget(&target);
  button->setAction("reload:");
  CefRefPtr<Button> disabled = new Button(MakeRect(160, 240, 120, 30));
  disabled->setTitle("Stop");
  disabled->setTarget(&target);
  disabled->setAction("stopLoading:");
  disabled->setEnabled(false);
  CefRefPtr<TextField> field = new TextField(MakeRect(20, 180, 300, 30));
  field->setTarget(&target);
  field->setAction("takeURLStringValueFrom:");
  // The list type is spelled out because the three pointers have different types and none could be
  // deduced.
  for (View* view : std::initializer_list<View*>{button.get(), disabled.get(), field.get()})
    window->contentView()->addSubview(view);
  EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(OnlyChild(button->widget()))), "Reload");
  // Clicks are aimed by the frames, so the layout must have reached the widgets before the first
  // one.
  ASSERT_TRUE(WaitOnDisplay([&] { return AllocationOf(field->widget()).width == 300; }));

  // The disabled button is clicked first: had it sent its action, that would stand before
  // "reload:" in the record.
  ASSERT_TRUE(Click(window.get(), disabled.get()));
  ASSERT_TRUE(Click(window.get(), button.get()));
  ASSERT_TRUE(WaitOnDisplay([&] { return !target.performed.empty(); }));
  EXPECT_EQ(target.performed, std::vector<std::string>{"reload:"});

  // The click gives the field the keyboard focus; without it the typed keys would go elsewhere.
  ASSERT_TRUE(Click(window.get(), field.get()));
  ASSERT_TRUE(test_support::RunTool({"xdotool", "type", "--delay", "1", "example.test/a"}));
  ASSERT_TRUE(test_support::RunTool({"xdotool", "key", "Return"}));
  ASSERT_TRUE(WaitOnDisplay([&] { return target.performed.size() == 2; }));
  EXPECT_EQ(target.performed.back(), "takeURLStringValueFrom:");
  EXPECT_EQ(target.text, "example.test/a");
  field->setStringValue("http://example.test/");
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(OnlyChild(field->widget()))), "http://example.test/");
}

TEST(ViewOnDisplayTest, AnImageSitsWhereItsAlignmentSays) {
  TestApplication();
  CefRefPtr<Window> window = ShownWindow(Size{200, 100});
  CefRefPtr<Image> dot = Image::imageNamed("icon_qidong");
  ASSERT_NE(dot, nullptr);
  dot->setSize(Size{30, 6});
  CefRefPtr<ImageView> bottom = new ImageView(dot);
  // Set after construction, because the constructor gives the view the image's size. The larger
  // frame leaves room for the alignment to show: (40 - 30) / 2 = 5 on each side and 60 - 6 = 54
  // above.
  bottom->setFrame(MakeRect(10, 10, 40, 60));
  bottom->setImageAlignment(kImageAlignBottom);
  window->contentView()->addSubview(bottom);
  const GdkRectangle base = AllocationOf(window->contentView()->widget());
  GtkWidget* picture = OnlyChild(bottom->widget());
  ASSERT_TRUE(GTK_IS_IMAGE(picture));
  // Centred across, on the bottom edge: the view's top is 100 - 10 - 60 down.
  ASSERT_TRUE(WaitOnDisplay(
      [&] { return SameArea(AllocationOf(picture), GdkRectangle{base.x + 15, base.y + 30 + 54, 30, 6}); }));
}

}  // namespace on_display
