// Wraps a closure into a framework task.
#pragma once

#include "include/base/cef_callback.h"
#include "include/cef_task.h"

CefRefPtr<CefTask> CefCreateClosureTask(const base::Closure& closure);
bool CefPostTask(CefThreadId thread_id, const base::Closure& closure);
bool CefPostDelayedTask(CefThreadId thread_id, const base::Closure& closure, int64_t delay_ms);
