// A display that GDK scales by 2 (GDK_SCALE, as on a high-density screen):
// geometry stays in points, and the backing scale factor says how many
// device pixels there are to a point.
#include <gtest/gtest.h>

#include "platform/desktop/screen.h"
#include "platform/desktop/window.h"
#include "tests/platform/desktop/test_application.h"
#include "tests/support/display_tools.h"

namespace {

using namespace platform::desktop;

TEST(ScaleTest, PointsAreTwoPixelsEachWay) {
  desktop_test::TestApplication();
  ASSERT_NE(Screen::mainScreen(), nullptr);
  EXPECT_EQ(Screen::mainScreen()->backingScaleFactor(), 2);
  // The 1440 x 900 pixels of the display.
  EXPECT_EQ(Screen::mainScreen()->frame(), MakeRect(0, 0, 720, 450));
  CefRefPtr<Window> window = new Window(MakeRect(10, 20, 100, 50), kWindowStyleMaskBorderless);
  EXPECT_EQ(window->backingScaleFactor(), 2);
  window->orderFront();
  // The window's own size in device pixels, as the X server has it.
  EXPECT_TRUE(test_support::WaitOnDisplay([&] {
    const auto report = test_support::RunTool({"xwininfo", "-id", std::to_string(window->windowNumber())});
    return report && report->find("Width: 200\n") != std::string::npos &&
           report->find("Height: 100\n") != std::string::npos;
  }));
}

}  // namespace
