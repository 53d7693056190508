// The framework's entry points and the application object of each process.
#pragma once

#include <cstdint>

#include "include/cef_browser_process_handler.h"
#include "include/cef_command_line.h"
#include "include/cef_render_process_handler.h"
#include "include/cef_resource_bundle_handler.h"
#include "include/cef_scheme.h"
#include "include/internal/cef_types_wrappers.h"

class CefApp : public virtual CefBaseRefCounted {
 public:
  // `process_type` is empty in the browser process.
  virtual void OnBeforeCommandLineProcessing(const CefString& process_type,
                                             CefRefPtr<CefCommandLine> command_line) {
    (void)process_type;
    (void)command_line;
  }
  virtual void OnRegisterCustomSchemes(CefRawPtr<CefSchemeRegistrar> registrar) { (void)registrar; }
  virtual CefRefPtr<CefResourceBundleHandler> GetResourceBundleHandler() { return nullptr; }
  virtual CefRefPtr<CefBrowserProcessHandler> GetBrowserProcessHandler() { return nullptr; }
  virtual CefRefPtr<CefRenderProcessHandler> GetRenderProcessHandler() { return nullptr; }
};

// Runs a sub-process when the command line has "--type"; returns its exit
// code. Returns -1 in the browser process, which then calls CefInitialize.
int CefExecuteProcess(const CefMainArgs& args, CefRefPtr<CefApp> application, void* windows_sandbox_info);

// Starts the framework on the calling thread, which becomes the UI thread.
bool CefInitialize(const CefMainArgs& args,
                   const CefSettings& settings,
                   CefRefPtr<CefApp> application,
                   void* windows_sandbox_info);
void CefShutdown();

// One slice of UI-thread work, for an external message pump.
void CefDoMessageLoopWork();
// Runs the UI thread's loop until CefQuitMessageLoop().
void CefRunMessageLoop();
void CefQuitMessageLoop();
