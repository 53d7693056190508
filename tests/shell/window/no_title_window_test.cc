/*
 * Exercises the start-up window that shows a logo followed by a row of dots. Two helpers turn its
 * views into plain data: one flattens the content view's children, the other reads their hidden
 * flags as a string. Tests that need a steady picture use a one-hour interval and tick by hand,
 * while those with 1 ms let the main run loop deliver the ticks. The last test compares pixels of
 * the real display with pixels of the resource pictures.
 */
#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <chrono>

#include "platform/desktop/application.h"
#include "platform/desktop/bundle.h"
#include "platform/runloop/run_loop.h"
#include "shell/no_title_window.h"
#include "tests/support/display_tools.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"

namespace {

using platform::desktop::MakeRect;
using platform::desktop::Rect;
using namespace std::chrono_literals;

// The logo view and the six dots, in the order the window adds them.
std::vector<platform::desktop::View*> Picture(NoTitleWindow* window) {
  std::vector<platform::desktop::View*> views;
  for (const auto& view : window->contentView()->subviews())
    views.push_back(view.get());
  return views;
}

// View 0 is the logo, so the dots start at index 1. With three of six dots shown the result is
// "ooo...".
std::string LitDots(NoTitleWindow* window) {
  std::string lit;
  const auto views = Picture(window);
  for (size_t i = 1; i < views.size(); ++i)
    lit += views[i]->isHidden() ? '.' : 'o';
  return lit;
}

class NoTitleWindowTest : public testing::Test {
 protected:
  // The timed tests run the main loop from the test's own thread, so the loop is bound to it
  // first.
  void SetUp() override { platform::RunLoop::Main()->BindToCurrentThread(); }
};

TEST_F(NoTitleWindowTest, TheDotsLightUpOneAfterAnother) {
  CefRefPtr<NoTitleWindow> window = new NoTitleWindow(MakeRect(0, 0, 1024, 768), 6, 1h);
  ASSERT_EQ(Picture(window.get()).size(), 7u);
  EXPECT_EQ(LitDots(window.get()), "......");
  // The sixth and seventh ticks both show all six dots, and the eighth starts again with one, so
  // the cycle is seven ticks long.
  const char* const ticks[] = {"o.....", "oo....", "ooo...", "oooo..", "ooooo.", "oooooo",
                               "oooooo", "o.....", "oo....", "ooo..."};
  for (const char* expected : ticks) {
    window->PointRool(nullptr);
    EXPECT_EQ(LitDots(window.get()), expected);
  }
  // The second call finds the timer already stopped and has to be accepted as well.
  window->CloseTimer();
  window->CloseTimer();
  EXPECT_FALSE(window->IsAnimating());
}

TEST_F(NoTitleWindowTest, AFrameChangeLaysThePictureOut) {
  CefRefPtr<NoTitleWindow> window = new NoTitleWindow(MakeRect(0, 0, 100, 100), 6, 1h);
  window->setFrame(MakeRect(30, 40, 1024, 768), true);
  const auto views = Picture(window.get());
  // The logo is centred across, (1024 - 264) / 2 = 380, with its bottom edge at half the height,
  // 768 / 2 = 384. The dots begin 4 to its right, 380 + 264 + 4 = 648, and 10 higher.
  EXPECT_EQ(views[0]->frame(), MakeRect(380, 384, 264, 42));
  for (size_t i = 1; i < views.size(); ++i)
    EXPECT_EQ(views[i]->frame(), MakeRect(648 + (i - 1) * 5, 394, 5, 42)) << i;
  EXPECT_EQ(LitDots(window.get()), "oooooo");
  EXPECT_EQ(window->backgroundColor(), (platform::desktop::Color{249 / 255.0f, 249 / 255.0f, 249 / 255.0f, 1}));
  EXPECT_EQ(window->collectionBehavior(), platform::desktop::kWindowCollectionBehaviorManaged);
}

TEST_F(NoTitleWindowTest, ItBecomesKeyWithoutATitleBar) {
  CefRefPtr<NoTitleWindow> window = new NoTitleWindow(MakeRect(0, 0, 100, 100), 6, 1h);
  window->makeKeyAndOrderFront();
  EXPECT_TRUE(test_support::WaitOnDisplay([&] { return window->isKeyWindow(); }));
  EXPECT_EQ(test_support::FocusedWindow(), window->windowNumber());
  EXPECT_TRUE(window->canBecomeMainWindow());
}

TEST_F(NoTitleWindowTest, TheTimerTicksUntilTheWindowCloses) {
  CefRefPtr<NoTitleWindow> window = new NoTitleWindow(MakeRect(0, 0, 100, 100), 6, 1ms);
  ASSERT_TRUE(test_support::RunMainLoopUntil([&] { return LitDots(window.get()) == "oo...."; }));
  window->close();
  EXPECT_FALSE(window->IsAnimating());
  // A window that goes without closing stops too: nothing ticks for it.
  CefRefPtr<NoTitleWindow> dropped = new NoTitleWindow(MakeRect(0, 0, 100, 100), 6, 1ms);
  // Drops the last reference. A timer that outlived the window, or kept it alive, would fire
  // within the 5 ms given to RunOnce.
  dropped = nullptr;
  EXPECT_EQ(platform::RunLoop::Main()->RunOnce(5ms), 0);
}

TEST_F(NoTitleWindowTest, ANewContentViewIsLayerBacked) {
  CefRefPtr<NoTitleWindow> window = new NoTitleWindow(MakeRect(0, 0, 100, 80), 6, 1h);
  CefRefPtr<platform::desktop::View> view = new platform::desktop::View();
  window->setContentView(view);
  ASSERT_NE(view->layer(), nullptr);
  EXPECT_EQ(view->layer()->cornerRadius, 0);
  EXPECT_TRUE(view->layer()->masksToBounds);
  EXPECT_EQ(view->frame(), MakeRect(0, 0, 100, 80));
}

}  // namespace

namespace on_screen {

using test_support::Pixel;
using test_support::Screenshot;

// The middle of a picture of the resource folder, as drawn.
Pixel ColourOf(const char* image) {
  GdkPixbuf* picture = gdk_pixbuf_new_from_file((platform::desktop::ResourcePath() + "/" + image + ".png").c_str(), nullptr);
  // Rows may be padded, so the middle row is found with the row stride, not with width times
  // channels.
  const guchar* row = gdk_pixbuf_get_pixels(picture) + gdk_pixbuf_get_height(picture) / 2 * gdk_pixbuf_get_rowstride(picture);
  const guchar* pixel = row + gdk_pixbuf_get_width(picture) / 2 * gdk_pixbuf_get_n_channels(picture);
  // The three bytes are copied while the picture still owns them; after the unref, pixel no longer
  // points at valid memory.
  const Pixel colour{pixel[0], pixel[1], pixel[2]};
  g_object_unref(picture);
  return colour;
}

TEST_F(NoTitleWindowTest, TheStartUpPictureIsOnTheScreen) {
  // 1024 x 768 with its top-left corner at (208, 66) of the display.
  CefRefPtr<NoTitleWindow> window = new NoTitleWindow(MakeRect(208, 66, 1024, 768), 6, 1h);
  window->setFrame(MakeRect(208, 66, 1024, 768), true);
  window->makeKeyAndOrderFront();
  // setFrame leaves all six dots shown, yet the first tick after it shows one dot, so three ticks
  // give "ooo...".
  for (int tick = 0; tick < 3; ++tick)
    window->PointRool(nullptr);
  ASSERT_EQ(LitDots(window.get()), "ooo...");
  const Pixel background{249, 249, 249};
  const Pixel logo = ColourOf("icon_qidong");
  const Pixel dot = ColourOf("icon_qidong_circle");
  // If the two colours were equal, the logo's points would match on a window that drew no logo.
  ASSERT_FALSE(logo == background);
  // The logo covers (588, 408) to (852, 450): 380 and 342 into the content.
  // Each dot is drawn at the bottom middle of its 5 x 42 view, which starts
  // at x = 856 + 5 i and y = 398: the dot's middle is at (858 + 5 i, 438).
  const struct {
    const char* what;
    int x, y;
    Pixel colour;
  } points[] = {
      {"the window's corner", 210, 68, background},
      {"near the logo's left end", 600, 429, logo},
      {"the logo's middle", 720, 429, logo},
      {"near the logo's right end", 840, 429, logo},
      {"above the logo", 720, 405, background},
      {"the first dot", 858, 438, dot},
      {"the third dot", 868, 438, dot},
      {"the fourth dot, not lit yet", 873, 438, background},
      {"the sixth dot, not lit yet", 883, 438, background},
      {"outside the window", 100, 30, Pixel{0, 0, 0}},
  };
  std::string differences;
  const bool drawn = test_support::WaitOnDisplay([&] {
    Screenshot screen;
    // Drawing takes time, so each try takes a new screenshot and forgets the mismatches of the one
    // before.
    differences.clear();
    for (const auto& point : points) {
      if (!screen.taken() || !(screen.at(point.x, point.y) == point.colour))
        differences += std::string(point.what) + (screen.taken() ? " is " + testing::PrintToString(screen.at(point.x, point.y)) : "") + "; ";
    }
    return differences.empty();
  });
  EXPECT_TRUE(drawn) << differences;
}

}  // namespace on_screen
