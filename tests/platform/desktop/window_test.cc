#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/desktop/application.h"
#include "platform/desktop/screen.h"
#include "platform/desktop/window.h"

namespace {

using namespace platform::desktop;

class RecordingDelegate : public WindowDelegate {
 public:
  std::vector<std::string> calls;
  bool allow_close = true;

  bool windowShouldClose(Window*) override {
    calls.push_back("should close");
    return allow_close;
  }
  void windowWillClose(Window*) override { calls.push_back("will close"); }
  void windowDidBecomeKey(Window*) override { calls.push_back("key"); }
  void windowDidResignKey(Window*) override { calls.push_back("resign"); }
  void windowDidMiniaturize(Window*) override { calls.push_back("miniaturize"); }
  void windowDidDeminiaturize(Window*) override { calls.push_back("deminiaturize"); }
};

class TearDownRecorder : public View {
 public:
  explicit TearDownRecorder(std::vector<std::string>* log) : log_(log) {}
  void viewWillTearDown() override { log_->push_back(window() ? "torn down in its window" : "torn down alone"); }

 private:
  std::vector<std::string>* log_;
};

TEST(WindowTest, FrameAndContentRectangles) {
  const struct {
    unsigned style;
    double title_bar;
  } cases[] = {
      {kWindowStyleMaskBorderless, 0},
      {kWindowStyleMaskClosable | kWindowStyleMaskMiniaturizable, 0},
      {kWindowStyleMaskTitled | kWindowStyleMaskClosable | kWindowStyleMaskMiniaturizable | kWindowStyleMaskResizable |
           kWindowStyleMaskUnifiedTitleAndToolbar,
       kTitleBarHeight},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.style);
    CefRefPtr<Window> window = new Window(MakeRect(10, 20, 300, 200), c.style);
    EXPECT_EQ(window->frame(), MakeRect(10, 20, 300, 200 + c.title_bar));
    EXPECT_EQ(window->contentView()->frame(), MakeRect(0, 0, 300, 200));
    window->setFrame(MakeRect(0, 0, 500, 400), true);
    EXPECT_EQ(window->contentView()->frame(), MakeRect(0, 0, 500, 400 - c.title_bar));
    EXPECT_EQ(window->contentRectForFrameRect(window->frame()), MakeRect(0, 0, 500, 400 - c.title_bar));
  }
}

TEST(WindowTest, KeyWindowMiniaturizeAndZoom) {
  Application* application = Application::sharedApplication();
  RecordingDelegate first_delegate, second_delegate;
  CefRefPtr<Window> borderless = new Window(MakeRect(0, 0, 100, 100), kWindowStyleMaskBorderless);
  CefRefPtr<Window> first = new Window(MakeRect(0, 0, 100, 100), kWindowStyleMaskTitled);
  CefRefPtr<Window> second = new Window(MakeRect(50, 50, 100, 100), kWindowStyleMaskTitled);
  first->setDelegate(&first_delegate);
  second->setDelegate(&second_delegate);

  borderless->makeKeyAndOrderFront();
  EXPECT_TRUE(borderless->isVisible());
  EXPECT_EQ(application->keyWindow(), nullptr);  // A borderless window cannot become key.

  first->makeKeyAndOrderFront();
  second->makeKeyAndOrderFront();
  EXPECT_EQ(application->keyWindow(), second.get());
  EXPECT_EQ(first_delegate.calls, (std::vector<std::string>{"key", "resign"}));

  second->miniaturize();
  EXPECT_FALSE(second->isVisible());
  EXPECT_EQ(application->keyWindow(), nullptr);
  second->deminiaturize();
  EXPECT_TRUE(second->isVisible());
  EXPECT_EQ(second_delegate.calls, (std::vector<std::string>{"key", "resign", "miniaturize", "deminiaturize"}));

  second->zoom();
  EXPECT_TRUE(second->isZoomed());
  EXPECT_EQ(second->frame(), Screen::mainScreen()->visibleFrame());
  second->zoom();
  EXPECT_FALSE(second->isZoomed());
  EXPECT_EQ(second->frame(), MakeRect(50, 50, 100, 100 + kTitleBarHeight));
  second->zoom();
  second->setFrame(MakeRect(1, 2, 3, 4), true);
  EXPECT_FALSE(second->isZoomed());
}

TEST(WindowTest, TheScreenOfAWindow) {
  CefRefPtr<Window> window = new Window(MakeRect(1400, 800, 100, 100), kWindowStyleMaskBorderless);
  EXPECT_EQ(window->screen(), Screen::mainScreen());
  window->setFrame(MakeRect(1440, 0, 100, 100), true);
  EXPECT_EQ(window->screen(), nullptr);
  Screen::configure(std::nullopt);
  window->setFrame(MakeRect(0, 0, 100, 100), true);
  EXPECT_EQ(window->screen(), nullptr);
  Screen::configure(Size{800, 600}, 20);
  EXPECT_EQ(Screen::mainScreen()->visibleFrame(), MakeRect(0, 0, 800, 580));
}

TEST(WindowTest, PerformCloseAsksTheDelegate) {
  RecordingDelegate delegate;
  CefRefPtr<Window> window = new Window(MakeRect(0, 0, 100, 100), kWindowStyleMaskTitled);
  window->setDelegate(&delegate);
  window->makeKeyAndOrderFront();
  delegate.allow_close = false;
  window->performClose();
  EXPECT_TRUE(window->isVisible());
  delegate.allow_close = true;
  window->performClose();
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(delegate.calls, (std::vector<std::string>{"key", "should close", "should close", "resign", "will close"}));
}

TEST(WindowTest, TheLastReferenceTearsTheHierarchyDown) {
  Application* application = Application::sharedApplication();
  std::vector<std::string> log;
  CefRefPtr<View> kept = new TearDownRecorder(&log);
  {
    CefRefPtr<Window> window = new Window(MakeRect(0, 0, 100, 100), kWindowStyleMaskTitled);
    CefRefPtr<View> child = new View();
    window->contentView()->addSubview(child);
    child->addSubview(kept);
    EXPECT_EQ(kept->window(), window.get());
    window->makeKeyAndOrderFront();
    EXPECT_EQ(application->windows(), std::vector<Window*>{window.get()});
    window->close();
    EXPECT_TRUE(log.empty());  // A closed window that is still held keeps its views.
  }
  EXPECT_EQ(log, std::vector<std::string>{"torn down in its window"});
  EXPECT_EQ(kept->window(), nullptr);
  EXPECT_TRUE(application->windows().empty());
  EXPECT_EQ(application->keyWindow(), nullptr);
}

}  // namespace
