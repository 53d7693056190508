#include <gtest/gtest.h>

#include <chrono>

#include "platform/desktop/application.h"
#include "platform/runloop/run_loop.h"
#include "shell/no_title_window.h"
#include "tests/support/display_tools.h"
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

std::string LitDots(NoTitleWindow* window) {
  std::string lit;
  const auto views = Picture(window);
  for (size_t i = 1; i < views.size(); ++i)
    lit += views[i]->isHidden() ? '.' : 'o';
  return lit;
}

class NoTitleWindowTest : public testing::Test {
 protected:
  void SetUp() override { platform::RunLoop::Main()->BindToCurrentThread(); }
};

TEST_F(NoTitleWindowTest, TheDotsLightUpOneAfterAnother) {
  CefRefPtr<NoTitleWindow> window = new NoTitleWindow(MakeRect(0, 0, 1024, 768), 6, 1h);
  ASSERT_EQ(Picture(window.get()).size(), 7u);
  EXPECT_EQ(LitDots(window.get()), "......");
  const char* const ticks[] = {"o.....", "oo....", "ooo...", "oooo..", "ooooo.", "oooooo",
                               "oooooo", "o.....", "oo....", "ooo..."};
  for (const char* expected : ticks) {
    window->PointRool(nullptr);
    EXPECT_EQ(LitDots(window.get()), expected);
  }
  window->CloseTimer();
  window->CloseTimer();
  EXPECT_FALSE(window->IsAnimating());
}

TEST_F(NoTitleWindowTest, AFrameChangeLaysThePictureOut) {
  CefRefPtr<NoTitleWindow> window = new NoTitleWindow(MakeRect(0, 0, 100, 100), 6, 1h);
  window->setFrame(MakeRect(30, 40, 1024, 768), true);
  const auto views = Picture(window.get());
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
