// A window runner that records which window operation a command reached,
// by the command's name, and answers the hardware id as "ID": the state
// files, the system facts and the JSON arguments stay the real runner's.
#pragma once

#include <string>
#include <vector>

#include "services/window/window_test_handler.h"

namespace test_support {

class RecordingWindowRunner : public client::window_test::WindowTestRunnerMac {
 public:
  explicit RecordingWindowRunner(std::vector<std::string>* calls) : calls_(calls) {}
  void SetPos(CefRefPtr<CefBrowser>, int x, int y, int w, int h) override {
    Record("SetPos " + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(w) + "," +
           std::to_string(h));
  }
  void Minimize(CefRefPtr<CefBrowser>) override { Record("Minimize"); }
  void Maximize(CefRefPtr<CefBrowser>) override { Record("Maximize"); }
  void Restore(CefRefPtr<CefBrowser>) override { Record("Restore"); }
  void SetWindowTopMost(CefRefPtr<CefBrowser>) override { Record("TopMost"); }
  void CancelWindowTopMost(CefRefPtr<CefBrowser>) override { Record("CancelTopMost"); }
  void SetWindowAllScreen(CefRefPtr<CefBrowser>) override { Record("ALLScreen"); }
  void CancelWindowAllScreen(CefRefPtr<CefBrowser>) override { Record("CancelAllScreen"); }
  void CloseWindow(CefRefPtr<CefBrowser>) override { Record("Close"); }
  void GetHardId(CefRefPtr<CefBrowser>, CefRefPtr<Callback> callback) override {
    Record("HardID");
    callback->Success("ID");
  }
  void CacheClean(CefRefPtr<CefBrowser>, CefRefPtr<Callback>) override { Record("CacheClean"); }

 protected:
  void Record(const std::string& call) { calls_->push_back(call); }

 private:
  std::vector<std::string>* calls_;
};

}  // namespace test_support
