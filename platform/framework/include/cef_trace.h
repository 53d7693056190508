// Recording a trace of the framework's work. This engine records its
// resource loads, whatever the categories asked for.
#pragma once

#include "include/cef_cookie.h"
#include "include/cef_string.h"

class CefEndTracingCallback : public virtual CefBaseRefCounted {
 public:
  // UI thread: the trace is in `tracing_file`.
  virtual void OnEndTracingComplete(const CefString& tracing_file) = 0;
};

// Starts recording; false when a trace is already being recorded.
// `callback`, if any, hears OnComplete on the UI thread once recording runs.
bool CefBeginTracing(const CefString& categories, CefRefPtr<CefCompletionCallback> callback);
// Stops recording and writes the trace as JSON ({"traceEvents": [...]}) to
// `tracing_file` on the FILE thread; an empty path discards it. False when
// no trace was being recorded. `callback` hears of the written file; a file
// that cannot be written is logged and not reported.
bool CefEndTracing(const CefString& tracing_file, CefRefPtr<CefEndTracingCallback> callback);
