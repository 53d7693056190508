#pragma once

#include <cstdint>

#include "include/cef_command_line.h"
#include "include/cef_values.h"

class CefPrintHandler : public virtual CefBaseRefCounted {};

// Browser-process events, called by the framework.
class CefBrowserProcessHandler : public virtual CefBaseRefCounted {
 public:
  // On the UI thread, once the browser context exists.
  virtual void OnContextInitialized() {}
  virtual void OnBeforeChildProcessLaunch(CefRefPtr<CefCommandLine> command_line) { (void)command_line; }
  virtual void OnRenderProcessThreadCreated(CefRefPtr<CefListValue> extra_info) { (void)extra_info; }
  virtual CefRefPtr<CefPrintHandler> GetPrintHandler() { return nullptr; }
  // Only with CefSettings::external_message_pump: the framework wants
  // CefDoMessageLoopWork() called after `delay_ms` (now when 0 or less).
  // Called on any thread.
  virtual void OnScheduleMessagePumpWork(int64_t delay_ms) { (void)delay_ms; }
};
