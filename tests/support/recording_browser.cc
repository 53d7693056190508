/*
 * Keeps what services send to a page, either scripts run in the frame or answers given to a router
 * callback, in lists guarded by a mutex so that other threads may add to them while a test reads.
 */
#include "tests/support/recording_browser.h"

namespace test_support {

void RecordingFrame::ExecuteJavaScript(const CefString& code, const CefString&, int) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    scripts_.push_back(code.ToString());
  }
  // Notified after the lock is released, so a woken waiter can take the mutex at once.
  changed_.notify_all();
}

CefRefPtr<CefBrowser> RecordingFrame::GetBrowser() { return browser_; }

std::vector<std::string> RecordingFrame::Scripts() {
  std::lock_guard<std::mutex> lock(mutex_);
  return scripts_;
}

bool RecordingFrame::WaitForScripts(size_t count, std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(mutex_);
  // The count covers scripts since the frame was made, so enough earlier ones end the wait
  // immediately.
  return changed_.wait_for(lock, timeout, [&] { return scripts_.size() >= count; });
}

void RecordingCallback::Success(const CefString& response) {
  std::lock_guard<std::mutex> lock(mutex_);
  answers_.push_back({true, 0, response.ToString()});
}

void RecordingCallback::Failure(int error_code, const CefString& error_message) {
  std::lock_guard<std::mutex> lock(mutex_);
  answers_.push_back({false, error_code, error_message.ToString()});
}

std::vector<RecordingCallback::Answer> RecordingCallback::Answers() {
  std::lock_guard<std::mutex> lock(mutex_);
  return answers_;
}

}  // namespace test_support
