#include "tests/shell/window/window_road_fixture.h"

#include <condition_variable>
#include <filesystem>
#include <mutex>

#include "include/cef_app.h"
#include "include/test/cef_framework_testing.h"
#include "platform/desktop/application.h"
#include "platform/desktop/display.h"
#include "platform/framework/ipc/message.h"
#include "tests/support/command_line.h"
#include "tests/support/wait_until.h"

namespace window_road_test {
namespace {

std::mutex g_gate_mutex;
std::condition_variable g_gate_changed;
bool g_gate_open = true;
std::function<void()> g_before_return;
std::atomic<int> g_passes{0};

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

void UpdateGate::Pass() {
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
  http_.Set("/index.html", {200, "text/html", "<html><title>Page</title></html>"});
  std::vector<const char*> switches = Switches();
  context_ = std::make_unique<client::MainContextImpl>(test_support::MakeCommandLine(switches), true);
  loop_ = std::make_unique<CountingLoop>();
  switches.insert(switches.begin(), "shell_window_tests");
  // Filled as the application fills them, so the framework makes the data
  // folder with its cache inside.
  CefSettings settings;
  context_->PopulateSettings(&settings);
  // The application's own class, whichever test of the process comes first.
  application_ = ClientApplication::sharedApplication();
  ASSERT_NE(application_, nullptr);
  if (platform::desktop::HasDisplay())
    panel_ = std::make_unique<test_support::TopPanel>(25);
  ASSERT_TRUE(context_->Initialize(CefMainArgs(static_cast<int>(switches.size()), const_cast<char**>(switches.data())),
                                   settings, nullptr, nullptr));
}

void WindowRoadTest::TearDown() {
  UpdateGate::Open();
  if (manager())
    manager()->CloseAllWindows(true);
  // Every root window is deleted once its window, its browser and its update
  // thread are gone.
  EXPECT_TRUE(test_support::RunMainLoopUntil([] {
    return client::RootWindowMac::InstanceCountForTesting() == 0 && cef_testing::LiveBrowserCount() == 0;
  })) << "a root window or a browser outlived the test";
  context_->Shutdown();
  loop_.reset();
  context_.reset();
  panel_.reset();
}

client::RootWindowConfig WindowRoadTest::PageConfig() const {
  client::RootWindowConfig config;
  config.with_controls = false;
  config.url = http_.Url("/index.html");
  return config;
}

scoped_refptr<client::RootWindow> WindowRoadTest::Open(const client::RootWindowConfig& config) {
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

std::vector<std::string> WindowRoadTest::PageScripts() {
  std::vector<std::string> scripts;
  for (const auto& message : renderer_.Received(ipc::kExecuteJavaScript)) {
    ipc::MessageReader reader(message);
    int32_t browser_id;
    int64_t frame_id;
    std::string code;
    if (reader.Int32(browser_id) && reader.Int64(frame_id) && reader.String(code))
      scripts.push_back(std::to_string(browser_id) + " " + code);
  }
  return scripts;
}

}  // namespace window_road_test
