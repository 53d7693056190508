// The renderer application of the renderer tests' module: it tells the
// browser process of every render-process event it gets, as a process
// message "renderer-test.event" with one text, and runs the checks the
// browser process asks for ("renderer-test.run" with a case name, answered
// by "renderer-test.result" with the name and each failure).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "include/cef_app.h"

namespace renderer_test {

constexpr char kEventMessage[] = "renderer-test.event";
constexpr char kRunMessage[] = "renderer-test.run";
constexpr char kResultMessage[] = "renderer-test.result";
// Sent back as it came, to show the order of messages both ways.
constexpr char kEchoMessage[] = "renderer-test.echo";

class TestRenderApp : public CefApp, public CefRenderProcessHandler {
 public:
  CefRefPtr<CefRenderProcessHandler> GetRenderProcessHandler() override { return this; }

  void OnRenderThreadCreated(CefRefPtr<CefListValue> extra_info) override;
  void OnWebKitInitialized() override;
  void OnBrowserCreated(CefRefPtr<CefBrowser> browser) override;
  void OnBrowserDestroyed(CefRefPtr<CefBrowser> browser) override;
  void OnContextCreated(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                        CefRefPtr<CefV8Context> context) override;
  void OnContextReleased(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                         CefRefPtr<CefV8Context> context) override;
  void OnUncaughtException(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                           CefRefPtr<CefV8Context> context, CefRefPtr<CefV8Exception> exception,
                           CefRefPtr<CefV8StackTrace> stack_trace) override;
  void OnFocusedNodeChanged(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                            CefRefPtr<CefDOMNode> node) override;
  bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefProcessId source_process,
                                CefRefPtr<CefProcessMessage> message) override;

 private:
  // To the browser process through `browser`, or another live browser when
  // it cannot.
  void Report(CefRefPtr<CefBrowser> browser, const std::string& text);
  void RunCase(CefRefPtr<CefBrowser> browser, const std::string& name);

  // What happened before any browser could carry it.
  std::vector<std::string> early_;
  std::map<int, CefRefPtr<CefBrowser>> browsers_;
  // The main frame's context of each browser.
  std::map<int, CefRefPtr<CefV8Context>> main_contexts_;

  IMPLEMENT_REFCOUNTING(TestRenderApp);
};

}  // namespace renderer_test
