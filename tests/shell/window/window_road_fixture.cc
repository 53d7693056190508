/*
 * Brings up the CEF framework with the application's own context, loop and application object for
 * each test, and serves a page whose title is the log of the calls made in it. A call travels from
 * the page's recorder through document.title to the native window's title, where PageCalls splits
 * and decodes it. The waits run the main loop until their condition holds. The update gate's state
 * is global, shared between the test and the update threads, and TearDown opens the gate before it
 * closes the windows.
 */
#include "tests/shell/window/window_road_fixture.h"

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <sstream>

#include "include/cef_app.h"
#include "include/cef_scheme.h"
#include "include/test/cef_framework_testing.h"
#include "platform/desktop/display.h"
#include "tests/support/command_line.h"
#include "tests/support/engine_scope.h"
#include "tests/support/string_resource_handler.h"
#include "tests/support/wait_until.h"

namespace window_road_test {

const char kPageUrl[] = "http://tests/window_road.html";
const PageColour kPageColour{32, 160, 96};

namespace {

const char kPageTitle[] = "Page";

// The recording page. Its title is "Page" followed by one blank and one
// percent-encoded entry per call, so that no call's text can run into the
// next or lose the blanks it holds.
std::string RecordingPage() {
  std::ostringstream page;
  // The title and colour come from the constants above, so the page and the tests agree on them:
  // the background is rgb(32,160,96). Each record() rewrites the whole title from the list, so
  // after record('a b') it reads "Page a%20b".
  page << R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>)"
       << kPageTitle << R"(</title>
<style>html, body { margin: 0; width: 100%; height: 100%; background: rgb()"
       << kPageColour.red << ',' << kPageColour.green << ',' << kPageColour.blue << R"(); }</style>
<script>
var calls = [];
function record(text) {
  calls.push(String(text));
  document.title = [')" << kPageTitle << R"('].concat(calls.map(encodeURIComponent)).join(' ');
}
function recorder(name) {
  return function () {
    var values = Array.prototype.map.call(arguments, function (value) { return JSON.stringify(value); });
    record(name + '(' + values.join(',') + ')');
  };
}
var check_print = recorder('check_print');
var RecevieWeigh = recorder('RecevieWeigh');
var web_message = recorder('web_message');
// What the next prompt answers; the prompt itself is recorded.
var promptAnswer = null;
window.prompt = function (label, value) {
  recorder('prompt')(label, value);
  return promptAnswer;
};
// A query of the page's own, its answer recorded as "<tag> ok <text>" or
// "<tag> fail <code> <text>".
function ask(tag, request) {
  Printer({request: request,
           onSuccess: function (response) { record(tag + ' ok ' + response); },
           onFailure: function (code, message) { record(tag + ' fail ' + code + ' ' + message); }});
}
</script></head><body></body></html>
)";
  return page.str();
}

class RecordingPageFactory : public CefSchemeHandlerFactory {
 public:
  CefRefPtr<CefResourceHandler> Create(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, const CefString&,
                                       CefRefPtr<CefRequest> request) override {
    // The factory is asked for every address of the test origin, but only an exact match gets the
    // page; an empty result leaves the request to the framework's default handling.
    if (request->GetURL().ToString() != kPageUrl)
      return nullptr;
    return new test_support::StringResourceHandler(RecordingPage());
  }

 private:
  IMPLEMENT_REFCOUNTING(RecordingPageFactory);
};

int HexValue(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  return -1;
}

std::string PercentDecoded(const std::string& text) {
  std::string decoded;
  for (size_t i = 0; i < text.size(); ++i) {
    // An escape is decoded only when two hex digits follow, so "%20" gives 2 * 16 + 0 = 32, a
    // blank, while a lone or cut-off "%" is kept as it stands.
    if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
      decoded += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
    } else {
      decoded += text[i];
    }
  }
  return decoded;
}

// Whichever test of a binary comes first, the shared application is the
// application's own class, as in the application itself.
class ApplicationOfItsOwnClass : public testing::Environment {
 public:
  void SetUp() override { ClientApplication::sharedApplication(); }
};
// Registered during static initialisation, so its SetUp runs before the first test; googletest
// owns the object and deletes it.
testing::Environment* const kApplicationOfItsOwnClass =
    testing::AddGlobalTestEnvironment(new ApplicationOfItsOwnClass());

std::mutex g_gate_mutex;
std::condition_variable g_gate_changed;
// Open from the start, so tests that never touch the gate are not held up.
bool g_gate_open = true;
std::function<void()> g_before_return;
// Never reset, so it counts over all tests of the process: compare it with an earlier reading, not
// with zero.
std::atomic<int> g_passes{0};

}  // namespace

void UpdateGate::Close() {
  std::lock_guard<std::mutex> lock(g_gate_mutex);
  g_gate_open = false;
}

void UpdateGate::Open() {
  std::lock_guard<std::mutex> lock(g_gate_mutex);
  g_gate_open = true;
  // Wakes every waiter, because several root windows may have an update held at once.
  g_gate_changed.notify_all();
}

void UpdateGate::SetBeforeReturn(std::function<void()> task) {
  std::lock_guard<std::mutex> lock(g_gate_mutex);
  // The task stays in place for later passes until it is replaced; an empty function removes it.
  g_before_return = std::move(task);
}

int UpdateGate::Passes() { return g_passes; }

void UpdateGate::Pass() {
  std::function<void()> before_return;
  {
    std::unique_lock<std::mutex> lock(g_gate_mutex);
    // Returns at once if the gate is open; otherwise the mutex is released while waiting, so that
    // Open can take it.
    g_gate_changed.wait(lock, [] { return g_gate_open; });
    // Copied under the lock but run after it is released: a task that calls Close, Open or
    // SetBeforeReturn would otherwise deadlock on the mutex this thread holds.
    before_return = g_before_return;
  }
  if (before_return)
    before_return();
  // Counted after the task, so a risen count means that the task has finished too.
  ++g_passes;
}

void WindowRoadTest::SetUp() {
  // Must be in place before the first root window opens, or that window would run the
  // application's real update.
  client::RootWindowMac::SetHotUpdateForTesting(&UpdateGate::Pass);
  std::vector<const char*> switches = Switches();
  context_ = std::make_unique<client::MainContextImpl>(test_support::MakeCommandLine(switches), true);
  loop_ = std::make_unique<CountingLoop>();
  // CefMainArgs expects the program's name as first argument, so it goes in only after the command
  // line above was built from the switches alone; two switches make an argument count of three.
  switches.insert(switches.begin(), "shell_window_tests");
  // Filled as the application fills them, so the framework makes the data
  // folder with its cache inside; the web processes load the built helper.
  CefSettings settings;
  context_->PopulateSettings(&settings);
  settings.browser_subprocess_path = test_support::kHelperModule;
  application_ = ClientApplication::sharedApplication();
  ASSERT_NE(application_, nullptr);
  // The panel is up before any root window opens, so windows are placed in the area it leaves: on
  // a 900-point-high screen, 900 - 25 = 875 points.
  if (platform::desktop::HasDisplay())
    panel_ = std::make_unique<test_support::TopPanel>(25);
  ASSERT_TRUE(context_->Initialize(CefMainArgs(static_cast<int>(switches.size()), const_cast<char**>(switches.data())),
                                   settings, nullptr, nullptr));
  // Registration needs an initialised framework, so it follows Initialize.
  CefRegisterSchemeHandlerFactory("http", "tests", new RecordingPageFactory());
}

void WindowRoadTest::TearDown() {
  // An update still held at the gate would keep its root window alive and make the wait below time
  // out.
  UpdateGate::Open();
  if (!context_)
    return;
  if (manager())
    manager()->CloseAllWindows(true);
  // Every root window is deleted once its window, its browser and its update
  // thread are gone.
  EXPECT_TRUE(test_support::RunMainLoopUntil([] {
    return client::RootWindowMac::InstanceCountForTesting() == 0 && cef_testing::LiveBrowserCount() == 0;
  })) << "a root window or a browser outlived the test";
  CefClearSchemeHandlerFactories();
  // The framework shuts down while the loop and the context still exist; they are destroyed only
  // afterwards.
  context_->Shutdown();
  loop_.reset();
  context_.reset();
  panel_.reset();
}

client::RootWindowConfig WindowRoadTest::PageConfig() const {
  client::RootWindowConfig config;
  config.with_controls = false;
  config.url = kPageUrl;
  return config;
}

scoped_refptr<client::RootWindow> WindowRoadTest::Open(const client::RootWindowConfig& config) {
  return manager()->CreateRootWindow(config);
}

bool WindowRoadTest::WaitForBrowser(const scoped_refptr<client::RootWindow>& root_window) {
  return test_support::RunMainLoopUntil([&] { return root_window->GetBrowser() != nullptr; });
}

bool WindowRoadTest::WaitForPage(const scoped_refptr<client::RootWindow>& root_window) {
  return test_support::RunMainLoopUntil([&] {
    // Fetched afresh on each poll, as there may be no window yet. The title is compared by prefix
    // because calls recorded early already follow the word "Page".
    platform::desktop::Window* window = Mac(root_window)->window();
    return root_window->GetBrowser() && window && window->title().rfind(kPageTitle, 0) == 0;
  });
}

scoped_refptr<client::RootWindow> WindowRoadTest::OpenPage() {
  scoped_refptr<client::RootWindow> root_window = Open(PageConfig());
  EXPECT_TRUE(WaitForPage(root_window));
  return root_window;
}

bool WindowRoadTest::WaitForEnd(const scoped_refptr<client::RootWindow>& root_window) {
  // The one reference left is the caller's: a second scoped_refptr held by the test keeps this
  // false until the time-out.
  return test_support::RunMainLoopUntil([&] { return root_window->HasOneRef(); });
}

void WindowRoadTest::WriteWindowIni(const std::string& json) {
  std::filesystem::create_directories(data_.Child("tillora"));
  test_support::WriteFile(data_.Child("tillora/window.ini"), json);
}

void WindowRoadTest::RunInPage(const scoped_refptr<client::RootWindow>& root_window, const std::string& code) {
  CefRefPtr<CefBrowser> browser = root_window->GetBrowser();
  // Without a browser the code is silently dropped, so wait for the page first.
  if (browser)
    browser->GetMainFrame()->ExecuteJavaScript(code, kPageUrl, 0);
}

std::vector<std::string> WindowRoadTest::PageCalls(const scoped_refptr<client::RootWindow>& root_window) {
  platform::desktop::Window* window = Mac(root_window)->window();
  std::vector<std::string> calls;
  if (!window)
    return calls;
  std::istringstream entries(window->title());
  std::string entry;
  // A title whose first word is not exactly "Page" was not set by the recording page, and counts
  // as no calls.
  if (!(entries >> entry) || entry != kPageTitle)
    return calls;
  // Splitting at blanks is enough, since blanks inside a call are encoded as %20 and come back
  // only in PercentDecoded.
  while (entries >> entry)
    calls.push_back(PercentDecoded(entry));
  return calls;
}

std::vector<std::string> WindowRoadTest::WaitForPageCalls(const scoped_refptr<client::RootWindow>& root_window,
                                                          size_t count) {
  test_support::RunMainLoopUntil([&] { return PageCalls(root_window).size() >= count; });
  return PageCalls(root_window);
}

}  // namespace window_road_test
