/*
 * Runs inside the web process and turns its callbacks into texts the browser process can compare.
 * The event callbacks build one line each and hand it to Report, which sends it through a browser
 * or holds it until one exists. OnContextCreated also remembers each browser's main-frame context,
 * because RunCase needs it to run a named check when a request comes in through
 * OnProcessMessageReceived. The texts are matched whole by the tests, so a change of wording or
 * spacing here has to be made there too.
 */
#include "tests/platform/renderer/test_render_app.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "tests/platform/renderer/renderer_case.h"

namespace renderer_test {
namespace {

std::string FrameText(CefRefPtr<CefFrame> frame) {
  return frame->IsMain() ? "main " + frame->GetURL().ToString()
                         : "sub " + frame->GetName().ToString() + " " + frame->GetURL().ToString();
}

// Reads like "file:12: message", with "?" when the result carries no file name, as building a
// string from null is not allowed.
std::string FailureText(const testing::TestPartResult& result) {
  return std::string(result.file_name() ? result.file_name() : "?") + ":" + std::to_string(result.line_number()) +
         ": " + result.message();
}

}  // namespace

void TestRenderApp::Report(CefRefPtr<CefBrowser> browser, const std::string& text) {
  CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create(kEventMessage);
  message->GetArgumentList()->SetString(0, text);
  if (browser && browser->SendProcessMessage(PID_BROWSER, message))
    return;
  // A browser whose page has gone carries nothing; another of the process
  // may.
  for (const auto& entry : browsers_) {
    if (entry.second->SendProcessMessage(PID_BROWSER, message))
      return;
  }
  // Nothing could carry the text, so it waits here for the next OnBrowserCreated, behind those
  // held before it.
  early_.push_back(text);
}

void TestRenderApp::OnRenderThreadCreated(CefRefPtr<CefListValue> extra_info) {
  std::string text = "thread created";
  for (size_t i = 0; i < extra_info->GetSize(); ++i)
    text += " " + extra_info->GetString(i).ToString();
  CefRefPtr<CefCommandLine> command_line = CefCommandLine::GetGlobalCommandLine();
  text += " switch=" + command_line->GetSwitchValue("test-switch").ToString();
  Report(nullptr, text);
}

void TestRenderApp::OnWebKitInitialized() { Report(nullptr, "webkit initialized"); }

void TestRenderApp::OnBrowserCreated(CefRefPtr<CefBrowser> browser) {
  browsers_[browser->GetIdentifier()] = browser;
  for (const std::string& text : early_)
    Report(browser, text);
  early_.clear();
  // Comes after the held texts, so the browser process hears "thread created" and "webkit
  // initialized" ahead of it.
  Report(browser, "browser created " + std::to_string(browser->GetIdentifier()));
}

void TestRenderApp::OnBrowserDestroyed(CefRefPtr<CefBrowser> browser) {
  // Removed before the report, so that Report's search for a carrier cannot pick the browser that
  // has just ended.
  browsers_.erase(browser->GetIdentifier());
  main_contexts_.erase(browser->GetIdentifier());
  // Told through another browser of the process, if there is one.
  Report(nullptr, "browser destroyed " + std::to_string(browser->GetIdentifier()));
}

void TestRenderApp::OnContextCreated(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                     CefRefPtr<CefV8Context> context) {
  // A new main document replaces the entry of the one before, so checks run in the latest
  // document.
  if (frame->IsMain())
    main_contexts_[browser->GetIdentifier()] = context;
  // There may be no current context at all, so that is tested before the comparison.
  const bool current = CefV8Context::GetCurrentContext() && CefV8Context::GetCurrentContext()->IsSame(context);
  Report(browser, "context created " + FrameText(frame) + (current ? " current" : " not current"));
}

void TestRenderApp::OnContextReleased(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                      CefRefPtr<CefV8Context> context) {
  if (main_contexts_[browser->GetIdentifier()] == context)
    main_contexts_.erase(browser->GetIdentifier());
  // Validity is read during the callback, to show whether the context can still be used while its
  // release is being announced.
  Report(browser, "context released " + FrameText(frame) + (context->IsValid() ? " valid" : " invalid"));
}

void TestRenderApp::OnUncaughtException(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame>,
                                        CefRefPtr<CefV8Context>, CefRefPtr<CefV8Exception> exception,
                                        CefRefPtr<CefV8StackTrace> stack) {
  std::string text = "uncaught " + exception->GetMessage().ToString() + " line " +
                     std::to_string(exception->GetLineNumber()) + " [" + exception->GetSourceLine().ToString() + "]";
  for (int i = 0; i < stack->GetFrameCount(); ++i)
    text += " " + stack->GetFrame(i)->GetFunctionName().ToString() + ":" +
            std::to_string(stack->GetFrame(i)->GetLineNumber());
  Report(browser, text);
}

void TestRenderApp::OnFocusedNodeChanged(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                         CefRefPtr<CefDOMNode> node) {
  // No node means that focus left without going to another element, as after blur().
  if (!node) {
    Report(browser, "focus none in " + FrameText(frame));
    return;
  }
  Report(browser, "focus " + node->GetElementTagName().ToString() + " " +
                      node->GetFormControlElementType().ToString() + " id=" +
                      node->GetElementAttribute("id").ToString() + (node->IsEditable() ? " editable" : " fixed") +
                      " in " + FrameText(frame));
}

bool TestRenderApp::OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefProcessId,
                                             CefRefPtr<CefProcessMessage> message) {
  const std::string name = message->GetName().ToString();
  if (name == kEchoMessage) {
    // The copy keeps the name and arguments, by which the browser process recognises its own
    // message.
    browser->SendProcessMessage(PID_BROWSER, message->Copy());
    return true;
  }
  if (name == kRunMessage) {
    RunCase(browser, message->GetArgumentList()->GetString(0).ToString());
    return true;
  }
  return false;
}

// Answers in every branch, even when the check cannot run, because the browser process waits for a
// result with this name. A reason placed after the name is read there as a failure.
void TestRenderApp::RunCase(CefRefPtr<CefBrowser> browser, const std::string& name) {
  CefRefPtr<CefProcessMessage> result = CefProcessMessage::Create(kResultMessage);
  CefRefPtr<CefListValue> arguments = result->GetArgumentList();
  arguments->SetString(0, name);
  const CaseBody body = FindCase(name);
  const auto context = main_contexts_.find(browser->GetIdentifier());
  if (!body || context == main_contexts_.end()) {
    arguments->SetString(1, body ? "the main frame has no context" : "no case of that name");
  } else {
    testing::TestPartResultArray results;
    {
      // While this is in scope, results from any thread go into `results` instead of this
      // process's own test reporter. The block ends before they are read, so collecting has
      // stopped by then.
      testing::ScopedFakeTestPartResultReporter reporter(
          testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &results);
      // Own reference, so the context stays alive even if the map entry is replaced or erased
      // while the check runs.
      CefRefPtr<CefV8Context> main = context->second;
      // Entered so that the check runs with this context as the current one, and left again before
      // the answer is built.
      main->Enter();
      body(main);
      main->Exit();
    }
    // Writing at the current size appends: the name fills index 0, so the first result lands at 1
    // and the next at 2.
    for (int i = 0; i < results.size(); ++i)
      arguments->SetString(arguments->GetSize(), FailureText(results.GetTestPartResult(i)));
  }
  browser->SendProcessMessage(PID_BROWSER, result);
}

}  // namespace renderer_test
