// The window road with real peers: the framework on WebKit with the built
// helper in every web process, the application's settings (its data folder
// in a temporary XDG_DATA_HOME), the main context and loop, the
// application's own application object, and the test's display (if it has
// one) with a 25-point panel along its top edge, as a Mac's menu bar.
//
// Root windows open on a real page of the test origin (http://tests) that
// keeps a record of every call the services make of it (check_print,
// RecevieWeigh, web_message, record, prompt) and shows the record in its
// title, which the root window puts on its native window: what a test reads
// there is what the page ran, in the order it ran it.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shell/client_application.h"
#include "shell/main_context_impl.h"
#include "shell/main_message_loop_std.h"
#include "shell/root_window_mac.h"
#include "shell/root_window_manager.h"
#include "tests/support/display_tools.h"
#include "tests/support/http_fixture.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace window_road_test {

// The recording page, at this address of the test origin.
extern const char kPageUrl[];
// The colour the recording page paints over its whole area.
struct PageColour {
  int red, green, blue;
};
extern const PageColour kPageColour;

// The main loop, counting the requests to quit and the tasks posted to it.
class CountingLoop : public client::MainMessageLoopStd {
 public:
  int quits = 0;
  std::atomic<int> posted{0};
  void Quit() override {
    ++quits;
    MainMessageLoopStd::Quit();
  }
  void PostTask(scoped_refptr<CefTask> task) override {
    ++posted;
    MainMessageLoopStd::PostTask(task);
  }
};

// Holds the web-file update of every normal root window until opened.
class UpdateGate {
 public:
  static void Close();
  static void Open();
  // Runs on the update thread just before the update returns.
  static void SetBeforeReturn(std::function<void()> task);
  static int Passes();
  // The update that root windows run in these tests.
  static void Pass();
};

class WindowRoadTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Extra switches for the framework's global command line.
  virtual std::vector<const char*> Switches() const { return {}; }

  client::RootWindowManager* manager() const { return context_->GetRootWindowManager(); }
  // A normal root window without controls on the recording page.
  client::RootWindowConfig PageConfig() const;
  scoped_refptr<client::RootWindow> Open(const client::RootWindowConfig& config);
  // Waits for the root window's browser; false after the time-out.
  bool WaitForBrowser(const scoped_refptr<client::RootWindow>& root_window);
  // Waits until the recording page runs in the root window: statements
  // before that have no document to run in.
  bool WaitForPage(const scoped_refptr<client::RootWindow>& root_window);
  // A root window on the recording page, once the page runs.
  scoped_refptr<client::RootWindow> OpenPage();
  // Waits until the root window has ended and nobody but the caller holds it.
  bool WaitForEnd(const scoped_refptr<client::RootWindow>& root_window);
  static client::RootWindowMac* Mac(const scoped_refptr<client::RootWindow>& root_window) {
    return static_cast<client::RootWindowMac*>(root_window.get());
  }
  void WriteWindowIni(const std::string& json);

  // Runs `code` in the main frame of the root window's page.
  static void RunInPage(const scoped_refptr<client::RootWindow>& root_window, const std::string& code);
  // The calls the root window's page has recorded so far, in order, each as
  // the page saw it: the function's name and its arguments as JSON
  // ("check_print(\"0\",\" 7 \",\" 8 \")"), or the text given to record().
  static std::vector<std::string> PageCalls(const scoped_refptr<client::RootWindow>& root_window);
  // The same, once there are at least `count` of them (fewer after the
  // time-out).
  static std::vector<std::string> WaitForPageCalls(const scoped_refptr<client::RootWindow>& root_window, size_t count);

  test_support::TempDir data_;
  test_support::ScopedEnv xdg_{"XDG_DATA_HOME", data_.path()};
  test_support::HttpFixture http_;
  std::unique_ptr<client::MainContextImpl> context_;
  std::unique_ptr<CountingLoop> loop_;
  ClientApplication* application_ = nullptr;
  std::unique_ptr<test_support::TopPanel> panel_;
};

}  // namespace window_road_test
