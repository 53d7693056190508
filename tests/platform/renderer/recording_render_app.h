// A renderer application for tests: records the render-process events it
// gets and keeps each frame's context for tests that run code in it.
#pragma once

#include <condition_variable>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "include/cef_app.h"
#include "include/cef_task.h"
#include "include/wrapper/cef_closure_task.h"

namespace test_support {

// Callbacks come on the renderer thread while a test looks on from its own, so the event list and
// the context map are used only under mutex_. Handlers turn what they get into a line of text and
// pass it to Record, which wakes a waiting test. Tests compare these lines exactly, so a change of
// wording here breaks them.
class RecordingRenderApp : public CefApp, public CefRenderProcessHandler {
 public:
  CefRefPtr<CefRenderProcessHandler> GetRenderProcessHandler() override { return this; }

  void OnRenderThreadCreated(CefRefPtr<CefListValue>) override { Record("thread created"); }
  void OnWebKitInitialized() override { Record("webkit initialized"); }
  void OnBrowserCreated(CefRefPtr<CefBrowser> browser) override {
    Record("browser created " + std::to_string(browser->GetIdentifier()));
  }
  void OnBrowserDestroyed(CefRefPtr<CefBrowser> browser) override {
    Record("browser destroyed " + std::to_string(browser->GetIdentifier()));
  }
  bool OnBeforeNavigation(CefRefPtr<CefBrowser>,
                          CefRefPtr<CefFrame>,
                          CefRefPtr<CefRequest> request,
                          NavigationType type,
                          bool) override {
    // Recorded before the answer is given, so a cancelled navigation shows up in the events too.
    Record("before navigation " + request->GetURL().ToString() + " " + std::to_string(type));
    return cancel_navigations;
  }
  void OnContextCreated(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame, CefRefPtr<CefV8Context> context) override {
    {
      // The lock covers the map alone. Record takes the same mutex, which cannot be locked twice
      // by one thread, so calling it inside this block would hang.
      std::lock_guard<std::mutex> lock(mutex_);
      // Contexts are filed by address, so when two frames show the same address the later one
      // replaces the earlier.
      contexts_[frame->GetURL().ToString()] = context;
    }
    Record("context created " + frame->GetURL().ToString());
    // Runs after the event is recorded and without the lock. The hook may therefore call Record,
    // but a test that has just seen the event cannot assume that the hook has finished.
    if (on_context_created)
      on_context_created(context);
  }
  void OnContextReleased(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame, CefRefPtr<CefV8Context> context) override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // A newer document with the same address may already have filed its own context, which must
      // stay. Looking up an unknown address adds a null entry, and RunInContext treats that like
      // no entry.
      if (contexts_[frame->GetURL().ToString()] == context)
        contexts_.erase(frame->GetURL().ToString());
    }
    // The suffix tells tests whether the context could still be used at the moment of this
    // callback.
    Record("context released " + frame->GetURL().ToString() + (context->IsValid() ? " valid" : " invalid"));
  }
  void OnUncaughtException(CefRefPtr<CefBrowser>,
                           CefRefPtr<CefFrame>,
                           CefRefPtr<CefV8Context>,
                           CefRefPtr<CefV8Exception> exception,
                           CefRefPtr<CefV8StackTrace> stack) override {
    std::string text = "uncaught " + exception->GetMessage().ToString() + " line " +
                       std::to_string(exception->GetLineNumber()) + " [" + exception->GetSourceLine().ToString() + "]";
    for (int i = 0; i < stack->GetFrameCount(); ++i)
      text += " " + stack->GetFrame(i)->GetFunctionName().ToString() + ":" +
              std::to_string(stack->GetFrame(i)->GetLineNumber());
    Record(text);
  }
  void OnFocusedNodeChanged(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, CefRefPtr<CefDOMNode> node) override {
    Record(node ? "focus " + node->GetElementTagName().ToString() + (node->IsEditable() ? " editable" : " fixed")
                : std::string("focus none"));
  }
  bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser,
                                CefProcessId,
                                CefRefPtr<CefProcessMessage> message) override {
    Record("message " + message->GetName().ToString());
    // Sends the same message object back, so a test can check both directions with one message.
    if (message->GetName() == "echo")
      browser->SendProcessMessage(PID_BROWSER, message);
    return true;
  }

  void Record(const std::string& event) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      events_.push_back(event);
    }
    // Notified after the lock is released, so a woken waiter does not run straight into a held
    // mutex.
    changed_.notify_all();
  }

  // Returns a copy made under the lock, since the renderer thread may add events while the caller
  // reads.
  std::vector<std::string> Events() {
    std::lock_guard<std::mutex> lock(mutex_);
    return events_;
  }

  bool WaitForEvent(const std::string& event) {
    std::unique_lock<std::mutex> lock(mutex_);
    // The whole list is searched, so an event that came before the call counts at once. A second
    // occurrence cannot be told from the first, and after ten seconds without a match the result
    // is false.
    return changed_.wait_for(lock, std::chrono::seconds(10), [&] {
      for (const std::string& e : events_) {
        if (e == event)
          return true;
      }
      return false;
    });
  }

  // Runs `body` on the renderer thread inside the context of the frame
  // showing `url`; false when there is none.
  bool RunInContext(const std::string& url, std::function<void(CefRefPtr<CefV8Context>)> body) {
    // Shared with the posted task because the wait below can time out first; the task may then
    // still set the promise after this function has returned.
    auto done = std::make_shared<std::promise<bool>>();
    std::future<bool> result = done->get_future();
    // The reference held by the task keeps the application alive until the task has run or been
    // dropped.
    CefRefPtr<RecordingRenderApp> self = this;
    const bool posted = CefPostTask(TID_RENDERER, base::Closure([self, url, body, done] {
                                      CefRefPtr<CefV8Context> context;
                                      {
                                        // Released before body runs, so body may record events or
                                        // cause callbacks that need the mutex.
                                        std::lock_guard<std::mutex> lock(self->mutex_);
                                        const auto it = self->contexts_.find(url);
                                        if (it != self->contexts_.end())
                                          context = it->second;
                                      }
                                      if (!context) {
                                        done->set_value(false);
                                        return;
                                      }
                                      // Values of a context can be worked with only while it is
                                      // entered, so body runs between Enter and its matching Exit.
                                      context->Enter();
                                      body(context);
                                      context->Exit();
                                      done->set_value(true);
                                    }));
    // The order matters: a task that was not posted never sets the promise, and get would block
    // without limit if the result were not ready.
    return posted && result.wait_for(std::chrono::seconds(10)) == std::future_status::ready && result.get();
  }

  // Read on the renderer thread without the lock, like the hook below, so set both before sending
  // what triggers the callbacks.
  bool cancel_navigations = false;
  std::function<void(CefRefPtr<CefV8Context>)> on_context_created;

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> events_;
  std::map<std::string, CefRefPtr<CefV8Context>> contexts_;

  IMPLEMENT_REFCOUNTING(RecordingRenderApp);
};

}  // namespace test_support
