// Renderer-process events, called by the framework on the renderer's main
// thread.
#pragma once

#include "include/base/cef_ref_counted.h"
#include "include/cef_browser.h"
#include "include/cef_dom.h"
#include "include/cef_frame.h"
#include "include/cef_load_handler.h"
#include "include/cef_process_message.h"
#include "include/cef_request.h"
#include "include/cef_v8.h"
#include "include/cef_values.h"

enum cef_navigation_type_t {
  NAVIGATION_LINK_CLICKED = 0,
  NAVIGATION_FORM_SUBMITTED,
  NAVIGATION_BACK_FORWARD,
  NAVIGATION_RELOAD,
  NAVIGATION_FORM_RESUBMITTED,
  NAVIGATION_OTHER,
};

class CefRenderProcessHandler : public virtual CefBaseRefCounted {
 public:
  using NavigationType = cef_navigation_type_t;

  // First event of the process; `extra_info` is what the browser process's
  // OnRenderProcessThreadCreated filled in.
  virtual void OnRenderThreadCreated(CefRefPtr<CefListValue> extra_info) { (void)extra_info; }
  // Once, before any script context exists.
  virtual void OnWebKitInitialized() {}
  virtual void OnBrowserCreated(CefRefPtr<CefBrowser> browser) { (void)browser; }
  virtual void OnBrowserDestroyed(CefRefPtr<CefBrowser> browser) { (void)browser; }
  // Receives the load events of this process's frames.
  virtual CefRefPtr<CefLoadHandler> GetLoadHandler() { return nullptr; }
  // A navigation the page started (location changes, reloads). True cancels
  // it; `request` is read-only here.
  virtual bool OnBeforeNavigation(CefRefPtr<CefBrowser> browser,
                                  CefRefPtr<CefFrame> frame,
                                  CefRefPtr<CefRequest> request,
                                  NavigationType navigation_type,
                                  bool is_redirect) {
    (void)browser, (void)frame, (void)request, (void)navigation_type, (void)is_redirect;
    return false;
  }
  // A frame's new context, before any of its document's scripts run.
  virtual void OnContextCreated(CefRefPtr<CefBrowser> browser,
                                CefRefPtr<CefFrame> frame,
                                CefRefPtr<CefV8Context> context) {
    (void)browser, (void)frame, (void)context;
  }
  // The context is about to go: its document is replaced or its frame or
  // browser removed. The context is still valid during this call.
  virtual void OnContextReleased(CefRefPtr<CefBrowser> browser,
                                 CefRefPtr<CefFrame> frame,
                                 CefRefPtr<CefV8Context> context) {
    (void)browser, (void)frame, (void)context;
  }
  // A script of the document, or one run with ExecuteJavaScript, threw and
  // nothing caught it.
  virtual void OnUncaughtException(CefRefPtr<CefBrowser> browser,
                                   CefRefPtr<CefFrame> frame,
                                   CefRefPtr<CefV8Context> context,
                                   CefRefPtr<CefV8Exception> exception,
                                   CefRefPtr<CefV8StackTrace> stackTrace) {
    (void)browser, (void)frame, (void)context, (void)exception, (void)stackTrace;
  }
  // The focus moved to `node`, or to no node at all (null).
  virtual void OnFocusedNodeChanged(CefRefPtr<CefBrowser> browser,
                                    CefRefPtr<CefFrame> frame,
                                    CefRefPtr<CefDOMNode> node) {
    (void)browser, (void)frame, (void)node;
  }
  // True when the message was handled.
  virtual bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser,
                                        CefProcessId source_process,
                                        CefRefPtr<CefProcessMessage> message) {
    (void)browser, (void)source_process, (void)message;
    return false;
  }
};
