// A browser that only records the scripts run in its main frame, for tests of
// services that deliver page calls.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "include/cef_browser.h"
#include "tests/support/stub_frame.h"
#include "include/wrapper/cef_message_router.h"

namespace test_support {

class RecordingBrowser;

class RecordingFrame : public StubFrame {
 public:
  explicit RecordingFrame(RecordingBrowser* browser) : browser_(browser) {}

  void ExecuteJavaScript(const CefString& code, const CefString& script_url, int start_line) override;
  bool IsMain() override { return true; }
  bool IsFocused() override { return true; }
  int64_t GetIdentifier() override { return 1; }
  CefRefPtr<CefFrame> GetParent() override { return nullptr; }
  CefString GetURL() override { return "http://127.0.0.1:55239/index.html"; }
  CefRefPtr<CefBrowser> GetBrowser() override;

  // Every script run so far, in order.
  std::vector<std::string> Scripts();
  // Waits until at least `count` scripts have run; false after `timeout`.
  bool WaitForScripts(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10));

 private:
  RecordingBrowser* browser_;  // Owns this frame.
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> scripts_;

  IMPLEMENT_REFCOUNTING(RecordingFrame);
};

class RecordingBrowser : public StubBrowser {
 public:
  explicit RecordingBrowser(int identifier = 1) : StubBrowser(identifier), frame_(new RecordingFrame(this)) {}

  bool HasDocument() override { return true; }
  CefRefPtr<CefFrame> GetMainFrame() override { return frame_; }
  CefRefPtr<CefFrame> GetFocusedFrame() override { return frame_; }
  CefRefPtr<CefFrame> GetFrame(int64_t identifier) override { return identifier == 1 ? frame_ : nullptr; }
  size_t GetFrameCount() override { return 1; }
  void GetFrameIdentifiers(std::vector<int64_t>& identifiers) override { identifiers.assign(1, 1); }
  bool SendProcessMessage(CefProcessId, CefRefPtr<CefProcessMessage>) override { return true; }

  CefRefPtr<RecordingFrame> frame() { return frame_; }

 private:
  CefRefPtr<RecordingFrame> frame_;

  IMPLEMENT_REFCOUNTING(RecordingBrowser);
};

// A router callback that records its answers.
class RecordingCallback : public CefMessageRouterBrowserSide::Callback {
 public:
  struct Answer {
    bool success;
    int error_code;
    std::string text;
  };

  void Success(const CefString& response) override;
  void Failure(int error_code, const CefString& error_message) override;

  std::vector<Answer> Answers();

 private:
  std::mutex mutex_;
  std::vector<Answer> answers_;

  IMPLEMENT_REFCOUNTING(RecordingCallback);
};

}  // namespace test_support
