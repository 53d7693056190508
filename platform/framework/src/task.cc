/*
 * Delivers tasks to the loop of the thread they name and tells callers which thread they are on.
 * The posting functions all end in the CefPostDelayedTask that takes a CefTask, closures being
 * wrapped in a ClosureTask on the way. From there UI tasks go to the main loop, renderer tasks to
 * a registered renderer loop, and IO and FILE tasks to the threads in FrameworkState. Other thread
 * ids are refused with false. Renderer loops have a list and a mutex of their own, so they work
 * without the framework being initialized.
 */
#include "include/cef_task.h"

#include <algorithm>
#include <vector>

#include "include/wrapper/cef_closure_task.h"
#include "platform/framework/src/framework_state.h"
#include "platform/framework/src/renderer_thread.h"

using cef_internal::FrameworkState;
using cef_internal::State;

namespace {

// Asks an external pump for a work slice; only when the settings say so.
void ScheduleMessagePumpWork(CefRefPtr<CefApp> application, int64_t delay_ms) {
  // Null also when the settings ask for no external pump, since PostToUi fills it in only then.
  if (!application)
    return;
  if (CefRefPtr<CefBrowserProcessHandler> handler = application->GetBrowserProcessHandler())
    handler->OnScheduleMessagePumpWork(delay_ms);
}

// Queues a task that runs only if the framework is still in the same run as when it was posted.
bool PostToUi(CefRefPtr<CefTask> task, int64_t delay_ms) {
  FrameworkState& state = State();
  CefRefPtr<CefApp> pump_application;
  unsigned generation;
  {
    std::lock_guard<std::mutex> lock(state.mutex);
    if (!state.initialized)
      return false;
    generation = state.generation;
    // Takes its own reference under the lock, so the application outlives a CefShutdown that runs
    // before the pump is told.
    if (state.settings.external_message_pump)
      pump_application = state.application;
  }
  auto run = [task, generation] {
    FrameworkState& s = State();
    {
      std::lock_guard<std::mutex> lock(s.mutex);
      // The initialized flag alone would let an old task through after a restart. A task posted in
      // generation 0 meets generation 1 after a shutdown and a new start, and is dropped.
      if (!s.initialized || s.generation != generation)
        return;
    }
    // Outside the lock, so the task may post more tasks.
    task->Execute();
  };
  platform::RunLoop* loop = platform::RunLoop::Main();
  // A zero or negative delay means as soon as possible.
  const bool posted = delay_ms > 0 ? loop->PostDelayedTask(run, std::chrono::milliseconds(delay_ms))
                                   : loop->PostTask(run);
  // The pump hears of the work only once it is queued, and with no lock held.
  if (posted)
    ScheduleMessagePumpWork(pump_application, delay_ms);
  return posted;
}

// The loops are borrowed, not owned, and stand in order of registration.
struct RendererLoops {
  std::mutex mutex;
  std::vector<platform::RunLoop*> loops;
};

RendererLoops& Renderers() {
  // Intentionally leaked: threads that are never joined may still post.
  static RendererLoops* renderers = new RendererLoops();
  return *renderers;
}

// The renderer whose thread this is, else the first one started; null when
// none runs.
platform::RunLoop* RendererLoopLocked(const RendererLoops& renderers) {
  // The caller must hold the renderers' mutex.
  const auto own = std::find_if(renderers.loops.begin(), renderers.loops.end(),
                                [](platform::RunLoop* loop) { return loop->RunsTasksOnCurrentThread(); });
  if (own != renderers.loops.end())
    return *own;
  return renderers.loops.empty() ? nullptr : renderers.loops.front();
}

bool PostToRenderer(CefRefPtr<CefTask> task, int64_t delay_ms) {
  RendererLoops& renderers = Renderers();
  // Held until the post is done: unregistering needs the same mutex, so the loop cannot be
  // unregistered and destroyed midway.
  std::lock_guard<std::mutex> lock(renderers.mutex);
  platform::RunLoop* loop = RendererLoopLocked(renderers);
  if (!loop)
    return false;
  auto run = [task] { task->Execute(); };
  return delay_ms > 0 ? loop->PostDelayedTask(run, std::chrono::milliseconds(delay_ms)) : loop->PostTask(run);
}

bool CurrentlyOnRenderer() {
  RendererLoops& renderers = Renderers();
  std::lock_guard<std::mutex> lock(renderers.mutex);
  return std::any_of(renderers.loops.begin(), renderers.loops.end(),
                     [](platform::RunLoop* loop) { return loop->RunsTasksOnCurrentThread(); });
}

// The IO and FILE loops are destroyed only after CefShutdown has taken them
// out of the state, so they may be used while the state's lock is held.
platform::RunLoop* ThreadLoopLocked(FrameworkState& state, CefThreadId thread_id) {
  // Also stands in for a null check, since the threads are set and taken away in the same locked
  // blocks that change this flag.
  if (!state.initialized)
    return nullptr;
  switch (thread_id) {
    case TID_IO:
      return &state.io_thread->loop();
    case TID_FILE:
      return &state.file_thread->loop();
    default:
      return nullptr;
  }
}

}  // namespace

namespace cef_internal {

void RegisterRendererLoop(platform::RunLoop* loop) {
  RendererLoops& renderers = Renderers();
  std::lock_guard<std::mutex> lock(renderers.mutex);
  renderers.loops.push_back(loop);
}

void UnregisterRendererLoop(platform::RunLoop* loop) {
  RendererLoops& renderers = Renderers();
  std::lock_guard<std::mutex> lock(renderers.mutex);
  // Removes the pointer wherever it occurs; an unknown loop changes nothing.
  renderers.loops.erase(std::remove(renderers.loops.begin(), renderers.loops.end(), loop), renderers.loops.end());
}

}  // namespace cef_internal

bool CefCurrentlyOn(CefThreadId thread_id) {
  if (thread_id == TID_RENDERER)
    return CurrentlyOnRenderer();
  if (thread_id == TID_UI) {
    FrameworkState& state = State();
    {
      std::lock_guard<std::mutex> lock(state.mutex);
      // Before start-up and after shutdown no thread counts as the UI thread, not even the one the
      // main loop is bound to.
      if (!state.initialized)
        return false;
    }
    return platform::RunLoop::Main()->RunsTasksOnCurrentThread();
  }
  FrameworkState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  platform::RunLoop* loop = ThreadLoopLocked(state, thread_id);
  return loop && loop->RunsTasksOnCurrentThread();
}

bool CefPostDelayedTask(CefThreadId thread_id, CefRefPtr<CefTask> task, int64_t delay_ms) {
  if (!task)
    return false;
  if (thread_id == TID_UI)
    return PostToUi(task, delay_ms);
  if (thread_id == TID_RENDERER)
    return PostToRenderer(task, delay_ms);
  FrameworkState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  platform::RunLoop* loop = ThreadLoopLocked(state, thread_id);
  if (!loop)
    return false;
  auto run = [task] { task->Execute(); };
  return delay_ms > 0 ? loop->PostDelayedTask(run, std::chrono::milliseconds(delay_ms)) : loop->PostTask(run);
}

bool CefPostTask(CefThreadId thread_id, CefRefPtr<CefTask> task) { return CefPostDelayedTask(thread_id, task, 0); }

namespace {

class ClosureTask : public CefTask {
 public:
  explicit ClosureTask(const base::Closure& closure) : closure_(closure) {}
  void Execute() override {
    // An empty closure makes a task that does nothing.
    if (closure_)
      closure_();
  }

 private:
  base::Closure closure_;

  IMPLEMENT_REFCOUNTING(ClosureTask);
};

}  // namespace

CefRefPtr<CefTask> CefCreateClosureTask(const base::Closure& closure) { return new ClosureTask(closure); }

bool CefPostTask(CefThreadId thread_id, const base::Closure& closure) {
  return CefPostTask(thread_id, CefCreateClosureTask(closure));
}

bool CefPostDelayedTask(CefThreadId thread_id, const base::Closure& closure, int64_t delay_ms) {
  return CefPostDelayedTask(thread_id, CefCreateClosureTask(closure), delay_ms);
}
