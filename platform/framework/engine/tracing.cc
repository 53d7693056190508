/*
 * Records events in memory between the begin and end calls and writes them out as a JSON trace.
 * One mutex-guarded state holds the recording flag, the start time and the events. Ending a trace
 * moves the events out under the lock, so the file is written on the file thread without holding
 * up threads that add events.
 */
#include "platform/framework/engine/tracing.h"

#include <json/json.h>

#include <chrono>
#include <fstream>
#include <mutex>

#include "include/base/cef_logging.h"
#include "include/cef_trace.h"
#include "include/wrapper/cef_closure_task.h"

namespace cef_engine {
namespace {

struct TraceState {
  std::mutex mutex;
  bool recording = false;
  std::chrono::steady_clock::time_point start;
  Json::Value events{Json::arrayValue};
};

TraceState& Trace() {
  static TraceState* state = new TraceState();
  return *state;
}

bool WriteTrace(const std::string& path, const Json::Value& events) {
  Json::Value trace;
  trace["traceEvents"] = events;
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << Json::writeString(Json::StreamWriterBuilder(), trace);
  // Closed before the check, so that a failure to flush the last bytes also counts as a failed
  // write.
  file.close();
  return static_cast<bool>(file);
}

}  // namespace

void AddTraceEvent(const std::string& category, const std::string& name, const std::string& url) {
  TraceState& state = Trace();
  std::lock_guard<std::mutex> lock(state.mutex);
  if (!state.recording)
    return;
  Json::Value event;
  event["cat"] = category;
  event["name"] = name;
  event["ph"] = "i";
  event["s"] = "p";
  // Microseconds since the trace began: an event 1.5 ms after the start gets 1500. The steady
  // clock keeps changes of the system time out of it.
  event["ts"] = static_cast<Json::Int64>(
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - state.start).count());
  event["pid"] = 1;
  event["tid"] = 1;
  event["args"]["url"] = url;
  state.events.append(event);
}

}  // namespace cef_engine

bool CefBeginTracing(const CefString&, CefRefPtr<CefCompletionCallback> callback) {
  cef_engine::TraceState& state = cef_engine::Trace();
  {
    std::lock_guard<std::mutex> lock(state.mutex);
    // A second begin is refused and leaves the running trace and its events as they are.
    if (state.recording)
      return false;
    state.recording = true;
    state.start = std::chrono::steady_clock::now();
    state.events = Json::Value(Json::arrayValue);
  }
  if (callback)
    CefPostTask(TID_UI, base::Closure([callback] { callback->OnComplete(); }));
  return true;
}

bool CefEndTracing(const CefString& tracing_file, CefRefPtr<CefEndTracingCallback> callback) {
  cef_engine::TraceState& state = cef_engine::Trace();
  Json::Value events;
  {
    std::lock_guard<std::mutex> lock(state.mutex);
    if (!state.recording)
      return false;
    state.recording = false;
    // Leaves a null value behind, which is harmless while nothing is recorded; the next begin puts
    // a new array there.
    events.swap(state.events);
  }
  const std::string path = tracing_file.ToString();
  // Without a path the recorded events are dropped.
  if (path.empty())
    return true;
  // The task owns copies of the path and events, so a new trace can begin before it runs. When
  // writing fails, the error is logged and the callback does not run.
  return CefPostTask(TID_FILE, base::Closure([path, events, callback] {
    if (!cef_engine::WriteTrace(path, events)) {
      LOG(ERROR) << "cannot write the trace to " << path;
      return;
    }
    if (callback)
      CefPostTask(TID_UI, base::Closure([callback, path] { callback->OnEndTracingComplete(path); }));
  }));
}
