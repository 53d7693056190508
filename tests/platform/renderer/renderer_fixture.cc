/*
 * Serves pages from memory, drives a browser through a recording client, and turns the renderer's
 * messages back into texts and test failures. SetUp connects the client to the page map, which
 * Serve fills under a mutex, so a page must be served before its URL is requested. Load and
 * RunInRenderer act on the client's own browser, so Open has to come first. The waits run the main
 * loop and search what the client has recorded so far.
 */
#include "tests/platform/renderer/renderer_fixture.h"

#include "tests/platform/renderer/test_render_app.h"
#include "tests/support/string_resource_handler.h"
#include "tests/support/wait_until.h"

namespace renderer_test {
namespace {

// What the browser process gives each new renderer.
class BrowserApp : public CefApp, public CefBrowserProcessHandler {
 public:
  CefRefPtr<CefBrowserProcessHandler> GetBrowserProcessHandler() override { return this; }
  void OnBeforeChildProcessLaunch(CefRefPtr<CefCommandLine> command_line) override {
    // The renderer reads this switch back and reports it as "switch=on" in its first event.
    command_line->AppendSwitchWithValue("test-switch", "on");
  }
  void OnRenderProcessThreadCreated(CefRefPtr<CefListValue> extra_info) override {
    extra_info->SetString(0, "extra");
  }
  IMPLEMENT_REFCOUNTING(BrowserApp);
};

}  // namespace

RendererTest::RendererTest() : engine_({}, new BrowserApp(), TILLORA_RENDERER_TEST_MODULE) {}

void RendererTest::SetUp() {
  ASSERT_TRUE(engine_.initialized());
  client_->resources = [this](CefRefPtr<CefRequest> request) -> CefRefPtr<CefResourceHandler> {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto page = pages_.find(request->GetURL().ToString());
    return page == pages_.end() ? nullptr : new test_support::StringResourceHandler(page->second);
  };
}

void RendererTest::Serve(const std::string& url, const std::string& html) {
  std::lock_guard<std::mutex> lock(mutex_);
  pages_[url] = html;
}

CefRefPtr<CefBrowser> RendererTest::Open(const std::string& url) {
  // Only an "idle" recorded after this point counts, so the end of an earlier browser's load
  // cannot satisfy the wait.
  const size_t ends = client_->events.size();
  CefRefPtr<CefBrowser> browser = client_->Open(url);
  EXPECT_TRUE(test_support::RunMainLoopUntil([&] {
    for (size_t i = ends; i < client_->events.size(); ++i) {
      if (client_->events[i] == "idle")
        return true;
    }
    return false;
  }));
  return browser;
}

void RendererTest::Load(const std::string& url) {
  client_->Clear();
  client_->browser()->GetMainFrame()->LoadURL(url);
  EXPECT_TRUE(client_->WaitFor("idle")) << url;
}

std::vector<std::string> RendererTest::RendererEvents() const {
  std::vector<std::string> events;
  for (const auto& message : client_->messages) {
    if (message->GetName() == kEventMessage)
      events.push_back(message->GetArgumentList()->GetString(0).ToString());
  }
  return events;
}

// Matches the whole text and also succeeds at once for an event that came earlier, since nothing
// is consumed. After ten seconds without it, everything the renderer did say is listed as
// failures.
bool RendererTest::WaitForRendererEvent(const std::string& text) {
  const bool seen = test_support::RunMainLoopUntil([&] {
    const std::vector<std::string> events = RendererEvents();
    return std::find(events.begin(), events.end(), text) != events.end();
  }, std::chrono::seconds(10));
  if (!seen) {
    for (const std::string& event : RendererEvents())
      ADD_FAILURE() << "renderer said: " << event;
  }
  return seen;
}

void RendererTest::RunInRenderer(const std::string& name) {
  CefRefPtr<CefProcessMessage> run = CefProcessMessage::Create(kRunMessage);
  run->GetArgumentList()->SetString(0, name);
  // Taken before the request goes out, so an answer to an earlier run of the same check is passed
  // over.
  const size_t known = client_->messages.size();
  client_->browser()->SendProcessMessage(PID_RENDERER, run);
  CefRefPtr<CefListValue> result;
  ASSERT_TRUE(test_support::RunMainLoopUntil([&] {
    for (size_t i = known; i < client_->messages.size(); ++i) {
      CefRefPtr<CefProcessMessage> message = client_->messages[i];
      if (message->GetName() == kResultMessage && message->GetArgumentList()->GetString(0) == name) {
        result = message->GetArgumentList();
        return true;
      }
    }
    return false;
  })) << name << " never answered";
  // Argument 0 is the name, so an answer of size 1 is a pass and one of size 3 adds two failures.
  for (size_t i = 1; i < result->GetSize(); ++i)
    ADD_FAILURE() << "in the renderer, " << name << ": " << result->GetString(i).ToString();
}

}  // namespace renderer_test
