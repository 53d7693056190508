// The desktop on a machine without a screen: everything works inside the
// process, with no screen, and the answers come at once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/desktop/alert.h"
#include "platform/desktop/display.h"
#include "platform/desktop/file_dialog.h"
#include "platform/desktop/screen.h"
#include "platform/desktop/window.h"
#include "tests/platform/desktop/test_application.h"

namespace {

using namespace platform::desktop;

// Keeps the calls in one list, so the tests can check their order as well as their number.
class RecordingDelegate : public WindowDelegate {
 public:
  std::vector<std::string> calls;
  void windowDidBecomeKey(Window*) override { calls.push_back("key"); }
  void windowDidResignKey(Window*) override { calls.push_back("resign"); }
  void windowDidMiniaturize(Window*) override { calls.push_back("miniaturize"); }
  void windowDidDeminiaturize(Window*) override { calls.push_back("deminiaturize"); }
};

class NoDisplayTest : public testing::Test {
 protected:
  void SetUp() override {
    application_ = desktop_test::TestApplication();
    ASSERT_FALSE(HasDisplay());
  }
  Application* application_ = nullptr;
};

TEST_F(NoDisplayTest, ThereIsNoScreen) {
  EXPECT_EQ(Screen::mainScreen(), nullptr);
  EXPECT_TRUE(Screen::screens().empty());
  // A window can still be made and keeps its geometry, but there is nothing from GTK behind it: no
  // widgets, a window number of 0 and a scale of 1.
  CefRefPtr<Window> window = new Window(MakeRect(0, 0, 100, 100), kWindowStyleMaskTitled);
  EXPECT_EQ(window->screen(), nullptr);
  EXPECT_EQ(window->gtkWindow(), nullptr);
  EXPECT_EQ(window->windowNumber(), 0u);
  EXPECT_EQ(window->contentView()->widget(), nullptr);
  EXPECT_EQ(window->backingScaleFactor(), 1);
  // Without a screen to zoom to, a zoom changes nothing.
  window->zoom();
  EXPECT_FALSE(window->isZoomed());
  // The rectangle given to the constructor is the content's, so the frame is higher by the title
  // bar.
  EXPECT_EQ(window->frame(), MakeRect(0, 0, 100, 100 + kTitleBarHeight));
}

TEST_F(NoDisplayTest, WindowsAnswerAtOnce) {
  // Declared before the windows so that they are destroyed after the references to them.
  RecordingDelegate first_delegate, second_delegate;
  CefRefPtr<Window> borderless = new Window(MakeRect(0, 0, 100, 100), kWindowStyleMaskBorderless);
  CefRefPtr<Window> first = new Window(MakeRect(0, 0, 100, 100), kWindowStyleMaskTitled);
  CefRefPtr<Window> second = new Window(MakeRect(50, 50, 100, 100), kWindowStyleMaskTitled);
  first->setDelegate(&first_delegate);
  second->setDelegate(&second_delegate);
  borderless->makeKeyAndOrderFront();
  EXPECT_TRUE(borderless->isVisible());
  // A borderless window is shown but does not become the key window.
  EXPECT_EQ(application_->keyWindow(), nullptr);
  first->makeKeyAndOrderFront();
  second->makeKeyAndOrderFront();
  EXPECT_EQ(application_->keyWindow(), second.get());
  // The first window gains the keyboard and loses it again when the second comes to the front.
  EXPECT_EQ(first_delegate.calls, (std::vector<std::string>{"key", "resign"}));
  second->miniaturize();
  EXPECT_FALSE(second->isVisible());
  // The keyboard does not pass back to the first window, although that one is still open.
  EXPECT_EQ(application_->keyWindow(), nullptr);
  second->deminiaturize();
  EXPECT_TRUE(second->isVisible());
  // Miniaturizing gives up the keyboard before it is reported. There is no second "key" at the
  // end: coming back makes the window visible but not key.
  EXPECT_EQ(second_delegate.calls, (std::vector<std::string>{"key", "resign", "miniaturize", "deminiaturize"}));
  second->setFrame(MakeRect(1, 2, 3, 4), true);
  EXPECT_EQ(second->frame(), MakeRect(1, 2, 3, 4));
  // The title bar's height is simply subtracted, even from a frame only 4 high.
  EXPECT_EQ(second->contentView()->frame(), MakeRect(0, 0, 3, 4 - kTitleBarHeight));
}

TEST_F(NoDisplayTest, AlertsGoToStandardErrorAndTheFirstButtonAnswers) {
  Alert alert;
  alert.setMessageText("提示");
  alert.setInformativeText("端口被占用，请检查后重新打开");
  alert.addButtonWithTitle("确定");
  alert.addButtonWithTitle("取消");
  // Asks for the second button, but that answer is meant for dialogs. With no display the first
  // button still answers, and the alert is recorded all the same.
  platform::desktop::AlertRecorder recorder(kAlertFirstButtonReturn + 1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(alert.runModal(), kAlertFirstButtonReturn);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "alert: 提示\n端口被占用，请检查后重新打开\n[确定] [取消] \n");
  EXPECT_EQ(recorder.alerts().size(), 1u);
}

TEST_F(NoDisplayTest, AFileDialogIsDismissedAtOnce) {
  FileDialogRequest request;
  request.kind = FileDialogRequest::Kind::kSave;
  request.accept_filters = {".pdf", ".txt"};
  // Picks .txt, the second filter, so that the answer can be seen to hand back the request's
  // choice and not a default of 0.
  request.selected_accept_filter = 1;
  bool answered = false;
  RunFileDialog(request, [&](const FileDialogAnswer& answer) {
    answered = true;
    EXPECT_TRUE(answer.paths.empty());
    EXPECT_EQ(answer.selected_accept_filter, 1);
  });
  // The callback must have run before RunFileDialog returned, since no loop is run here.
  EXPECT_TRUE(answered);
}

}  // namespace
