// A real engine browser whose client passes its requests through a resource
// manager set up by the test runner and asks the test runner for response
// filters, as the shell's client handler does. The client also keeps the
// dialogs its pages open and what they write to the console, and hands their
// queries to a message router, so a test sees what the test runner made the
// page do.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "include/wrapper/cef_message_router.h"
#include "shell/resource_util.h"
#include "shell/test_runner.h"
#include "tests/support/engine_scope.h"
#include "tests/support/managed_client.h"
#include "tests/support/temp_dir.h"

namespace tooling_test {

class ToolingClient : public test_support::ManagedClient, public CefJSDialogHandler, public CefDisplayHandler {
 public:
  struct Dialog {
    cef_jsdialog_type_t type;
    std::string text;
    std::string default_text;
  };

  explicit ToolingClient(CefRefPtr<CefResourceManager> manager)
      : ManagedClient(manager, client::test_runner::GetResourceResponseFilter),
        router(CefMessageRouterBrowserSide::Create(CefMessageRouterConfig())) {}

  // UI thread: every dialog a page opened and every title a page gave
  // itself, in order.
  std::vector<Dialog> dialogs;
  std::vector<std::string> console;
  // What a prompt is answered with; none: it is cancelled.
  const char* prompt_answer = nullptr;
  const CefRefPtr<CefMessageRouterBrowserSide> router;

  CefRefPtr<CefJSDialogHandler> GetJSDialogHandler() override { return this; }
  CefRefPtr<CefDisplayHandler> GetDisplayHandler() override { return this; }
  bool OnConsoleMessage(CefRefPtr<CefBrowser>, const CefString& message, const CefString&, int) override {
    console.push_back(message);
    return true;
  }
  bool OnJSDialog(CefRefPtr<CefBrowser>, const CefString&, cef_jsdialog_type_t type, const CefString& text,
                  const CefString& default_text, CefRefPtr<CefJSDialogCallback> callback, bool&) override {
    dialogs.push_back({type, text.ToString(), default_text.ToString()});
    callback->Continue(type == JSDIALOGTYPE_PROMPT && prompt_answer, prompt_answer ? prompt_answer : "");
    return true;
  }
  bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefProcessId source,
                                CefRefPtr<CefProcessMessage> message) override {
    return router->OnProcessMessageReceived(browser, source, message);
  }
  void OnBeforeClose(CefRefPtr<CefBrowser> browser) override { router->OnBeforeClose(browser); }

  IMPLEMENT_REFCOUNTING(ToolingClient);
};

class ToolingTest : public testing::Test {
 protected:
  explicit ToolingTest(std::vector<const char*> switches = {}) : engine_(std::move(switches)) {
    client::test_runner::SetupResourceManager(manager_);
  }

  // Loads `url` in the browser (opened by the first load) and returns the
  // committed document.
  std::string Load(const std::string& url) {
    if (client_->browser())
      client_->browser()->GetMainFrame()->LoadURL(url);
    else
      client_->Open(url);
    return Loaded();
  }
  // Waits for the next main-frame load to end; its document, as WebKit
  // writes out the document element.
  std::string Loaded() {
    EXPECT_TRUE(client_->WaitForLoads(++loads_));
    return test_support::MainFrameSource(client_->browser());
  }
  // The value of `expression` in the main frame, as String(value) gives it,
  // through the page's console, which leaves the document as it is.
  std::string Evaluate(const std::string& expression);
  // `html` as the page's engine writes out its document element once it
  // has parsed it: what Loaded() gives for a page of that text.
  std::string Parsed(const std::string& html);
  int LastOutcome() const { return client_->outcomes().empty() ? 0 : client_->outcomes().back(); }
  static std::string Resource(const std::string& name) {
    std::string dir;
    EXPECT_TRUE(client::GetResourceDir(dir));
    return test_support::ReadFile(dir + "/" + name);
  }
  // "<width>x<height>" of the PNG picture `png`.
  static std::string PngSize(const std::string& png);

  test_support::EngineScope engine_;
  CefRefPtr<CefResourceManager> manager_ = new CefResourceManager();
  CefRefPtr<ToolingClient> client_ = new ToolingClient(manager_);
  size_t loads_ = 0;
};

}  // namespace tooling_test
