// Tasks and the framework's named threads. TID_UI is the thread that called
// CefInitialize (its tasks run on the main run loop); TID_IO and TID_FILE are
// threads of the framework's own; TID_RENDERER is a renderer's main thread
// (the calling thread's own renderer, else the first renderer of the
// process). Posting fails (returns false) when the
// thread is not running, and the task is dropped.
#pragma once

#include <cstdint>

#include "include/base/cef_ref_counted.h"
#include "include/internal/cef_types.h"

class CefTask : public virtual CefBaseRefCounted {
 public:
  virtual void Execute() = 0;
};

bool CefCurrentlyOn(CefThreadId thread_id);
bool CefPostTask(CefThreadId thread_id, CefRefPtr<CefTask> task);
bool CefPostDelayedTask(CefThreadId thread_id, CefRefPtr<CefTask> task, int64_t delay_ms);
