#include <gtest/gtest.h>

#include "platform/desktop/control.h"
#include "platform/desktop/image_view.h"
#include "platform/desktop/view.h"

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
  EXPECT_EQ(view->layer()->frame, MakeRect(0, 0, 40, 30));
}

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
  EXPECT_EQ(Image::imageNamed("../icon_qidong"), nullptr);
  CefRefPtr<ImageView> empty = new ImageView(nullptr);
  EXPECT_EQ(empty->frame(), Rect());
  CefRefPtr<ImageView> shown = new ImageView(logo);
  EXPECT_EQ(shown->frame(), MakeRect(0, 0, 264, 42));
}

}  // namespace
