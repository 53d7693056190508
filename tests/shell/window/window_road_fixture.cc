#include "tests/shell/window/window_road_fixture.h"

#include <condition_variable>
#include <filesystem>
#include <mutex>

#include "include/cef_app.h"
#include "include/test/cef_framework_testing.h"
#include "platform/desktop/application.h"
#include "platform/runloop/run_loop.h"
#include "tests/support/command_line.h"
#include "tests/support/wait_until.h"

namespace window_road_test {
namespace {

std::mutex g_gate_mutex;
std::condition_variable g_gate_changed;
bool g_gate_open = true;
std::function<void()> g_before_return;
std::atomic<int> g_passes{0};
std::atomic<int> g_ended{0};

// Counts its thread's end: update threads end after posting their work.
struct ThreadEndCounter {
  ~ThreadEndCounter() { ++g_ended; }
};

}  // namespace

void UpdateGate::Close() {
  std::lock_guard<std::mutex> lock(g_gate_mutex);
  g_gate_open = false;
}

void UpdateGate::Open() {
  std::lock_guard<std::mutex> lock(g_gate_mutex);
  g_gate_open = true;
  g_gate_changed.notify_all();
}

void UpdateGate::SetBeforeReturn(std::function<void()> task) {
  std::lock_guard<std::mutex> lock(g_gate_mutex);
  g_before_return = std::move(task);
}

int UpdateGate::Passes() { return g_passes; }

int UpdateGate::ThreadsEnded() { return g_ended; }

void UpdateGate::Pass() {
  static thread_local ThreadEndCounter end_counter;
  (void)&end_counter;
  std::function<void()> before_return;
  {
    std::unique_lock<std::mutex> lock(g_gate_mutex);
    g_gate_changed.wait(lock, [] { return g_gate_open; });
    before_return = g_before_return;
  }
  if (before_return)
    before_return();
  ++g_passes;
}

void WindowRoadTest::SetUp() {
  client::RootWindowMac::SetHotUpdateForTesting(&UpdateGate::Pass);
  update_threads_ended_before_ = UpdateGate::ThreadsEnded();
  http_.Set("/index.html", {200, "text/html", "<html><title>Page</title></html>"});
  std::vector<const char*> switches = Switches();
  context_ = std::make_unique<client::MainContextImpl>(test_support::MakeCommandLine(switches), true);
  loop_ = std::make_unique<CountingLoop>();
  switches.insert(switches.begin(), "shell_window_tests");
  ASSERT_TRUE(context_->Initialize(CefMainArgs(static_cast<int>(switches.size()), const_cast<char**>(switches.data())),
                                   CefSettings(), nullptr, nullptr));
  platform::desktop::Application::sharedApplication();
}

void WindowRoadTest::TearDown() {
  UpdateGate::Open();
  if (manager())
    manager()->CloseAllWindows(true);
  // Only the hidden window of the manager is left once every root window
  // has ended; the work the update threads posted runs before the marker.
  test_support::RunMainLoopUntil([this] {
    return platform::desktop::Application::sharedApplication()->windows().size() <= 1 &&
           cef_testing::LiveBrowserCount() == 0 &&
           UpdateGate::ThreadsEnded() - update_threads_ended_before_ == update_threads_started_;
  });
  bool marker_ran = false;
  platform::RunLoop::Main()->PostTask([&marker_ran] { marker_ran = true; });
  test_support::RunMainLoopUntil([&marker_ran] { return marker_ran; });
  context_->Shutdown();
  loop_.reset();
  context_.reset();
}

client::RootWindowConfig WindowRoadTest::PageConfig() const {
  client::RootWindowConfig config;
  config.with_controls = false;
  config.url = http_.Url("/index.html");
  return config;
}

scoped_refptr<client::RootWindow> WindowRoadTest::Open(const client::RootWindowConfig& config) {
  ++update_threads_started_;
  return manager()->CreateRootWindow(config);
}

bool WindowRoadTest::WaitForBrowser(const scoped_refptr<client::RootWindow>& root_window) {
  return test_support::RunMainLoopUntil([&] { return root_window->GetBrowser() != nullptr; });
}

bool WindowRoadTest::WaitForEnd(const scoped_refptr<client::RootWindow>& root_window) {
  return test_support::RunMainLoopUntil([&] { return root_window->HasOneRef(); });
}

void WindowRoadTest::WriteWindowIni(const std::string& json) {
  std::filesystem::create_directories(data_.Child("tillora"));
  test_support::WriteFile(data_.Child("tillora/window.ini"), json);
}

}  // namespace window_road_test
