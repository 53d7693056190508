// The application object of renderer processes: it hands every render-process
// event to the renderer's features, its delegates.
#pragma once

#include <set>

#include "include/cef_render_process_handler.h"
#include "shell/client_app.h"

namespace client {

// It is both the application object and its own render process handler, so the framework gets the
// same object for both roles. A feature derives from Delegate, overrides the events it needs and
// is put into the set; the methods of this class only pass events on.
class ClientAppRenderer : public ClientApp, public CefRenderProcessHandler {
 public:
  // One renderer feature; every call does nothing (or declines) by default.
  class Delegate : public virtual CefBaseRefCounted {
   public:
    // The app argument, here and in the other calls, is the object that passes the event on. The
    // casts to void only keep unused parameters from raising warnings.
    virtual void OnRenderThreadCreated(scoped_refptr<ClientAppRenderer> app, CefRefPtr<CefListValue> extra_info) {
      (void)app, (void)extra_info;
    }
    // Called once WebKit is ready and before the first script context is made, which makes it the
    // place to create what OnContextCreated will use.
    virtual void OnWebKitInitialized(scoped_refptr<ClientAppRenderer> app) { (void)app; }
    virtual void OnBrowserCreated(scoped_refptr<ClientAppRenderer> app, CefRefPtr<CefBrowser> browser) {
      (void)app, (void)browser;
    }
    virtual void OnBrowserDestroyed(scoped_refptr<ClientAppRenderer> app, CefRefPtr<CefBrowser> browser) {
      (void)app, (void)browser;
    }
    // Null means that this delegate has no load handler, and the next one is asked.
    virtual CefRefPtr<CefLoadHandler> GetLoadHandler(scoped_refptr<ClientAppRenderer> app) {
      (void)app;
      return nullptr;
    }
    // True cancels the navigation and ends the round; false leaves the decision to the remaining
    // delegates.
    virtual bool OnBeforeNavigation(scoped_refptr<ClientAppRenderer> app,
                                    CefRefPtr<CefBrowser> browser,
                                    CefRefPtr<CefFrame> frame,
                                    CefRefPtr<CefRequest> request,
                                    cef_navigation_type_t navigation_type,
                                    bool is_redirect) {
      (void)app, (void)browser, (void)frame, (void)request, (void)navigation_type, (void)is_redirect;
      return false;
    }
    // Comes for each frame's script context, so a page with two frames brings two calls. Functions
    // meant for the page are added to the context here.
    virtual void OnContextCreated(scoped_refptr<ClientAppRenderer> app,
                                  CefRefPtr<CefBrowser> browser,
                                  CefRefPtr<CefFrame> frame,
                                  CefRefPtr<CefV8Context> context) {
      (void)app, (void)browser, (void)frame, (void)context;
    }
    // The counterpart of OnContextCreated, and the last chance to let go of references to this
    // context.
    virtual void OnContextReleased(scoped_refptr<ClientAppRenderer> app,
                                   CefRefPtr<CefBrowser> browser,
                                   CefRefPtr<CefFrame> frame,
                                   CefRefPtr<CefV8Context> context) {
      (void)app, (void)browser, (void)frame, (void)context;
    }
    // The framework reports these only when the uncaught exception stack size in its settings is
    // above zero.
    virtual void OnUncaughtException(scoped_refptr<ClientAppRenderer> app,
                                     CefRefPtr<CefBrowser> browser,
                                     CefRefPtr<CefFrame> frame,
                                     CefRefPtr<CefV8Context> context,
                                     CefRefPtr<CefV8Exception> exception,
                                     CefRefPtr<CefV8StackTrace> stackTrace) {
      (void)app, (void)browser, (void)frame, (void)context, (void)exception, (void)stackTrace;
    }
    // The node is null when focus is lost without another node gaining it, so an override has to
    // test it before use.
    virtual void OnFocusedNodeChanged(scoped_refptr<ClientAppRenderer> app,
                                      CefRefPtr<CefBrowser> browser,
                                      CefRefPtr<CefFrame> frame,
                                      CefRefPtr<CefDOMNode> node) {
      (void)app, (void)browser, (void)frame, (void)node;
    }
    // True says that the message was taken and keeps it from the delegates that follow.
    virtual bool OnProcessMessageReceived(scoped_refptr<ClientAppRenderer> app,
                                          CefRefPtr<CefBrowser> browser,
                                          CefProcessId source_process,
                                          CefRefPtr<CefProcessMessage> message) {
      (void)app, (void)browser, (void)source_process, (void)message;
      return false;
    }
  };

  // Ordered by the delegates' addresses.
  using DelegateSet = std::set<scoped_refptr<Delegate>>;

  // Fills the delegate set, so the features are in place before the framework can report an event.
  ClientAppRenderer();

  // CefApp
  CefRefPtr<CefRenderProcessHandler> GetRenderProcessHandler() override { return this; }

  // CefRenderProcessHandler
  void OnRenderThreadCreated(CefRefPtr<CefListValue> extra_info) override;
  void OnWebKitInitialized() override;
  void OnBrowserCreated(CefRefPtr<CefBrowser> browser) override;
  void OnBrowserDestroyed(CefRefPtr<CefBrowser> browser) override;
  // Gives the first handler that a delegate offers, or null when none does.
  CefRefPtr<CefLoadHandler> GetLoadHandler() override;
  // NavigationType is the framework's own name for the cef_navigation_type_t that the delegates
  // receive, so the value passes through unchanged.
  bool OnBeforeNavigation(CefRefPtr<CefBrowser> browser,
                          CefRefPtr<CefFrame> frame,
                          CefRefPtr<CefRequest> request,
                          NavigationType navigation_type,
                          bool is_redirect) override;
  void OnContextCreated(CefRefPtr<CefBrowser> browser,
                        CefRefPtr<CefFrame> frame,
                        CefRefPtr<CefV8Context> context) override;
  void OnContextReleased(CefRefPtr<CefBrowser> browser,
                         CefRefPtr<CefFrame> frame,
                         CefRefPtr<CefV8Context> context) override;
  void OnUncaughtException(CefRefPtr<CefBrowser> browser,
                           CefRefPtr<CefFrame> frame,
                           CefRefPtr<CefV8Context> context,
                           CefRefPtr<CefV8Exception> exception,
                           CefRefPtr<CefV8StackTrace> stackTrace) override;
  void OnFocusedNodeChanged(CefRefPtr<CefBrowser> browser,
                            CefRefPtr<CefFrame> frame,
                            CefRefPtr<CefDOMNode> node) override;
  // Must not return true for a message that no delegate took, since the result tells the framework
  // whether it was handled.
  bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser,
                                CefProcessId source_process,
                                CefRefPtr<CefProcessMessage> message) override;

 private:
  // The renderer's features: the page functions and focus report, and the
  // performance tests.
  static void CreateDelegates(DelegateSet& delegates);

  // Holds a counted reference to each delegate, which keeps the features alive as long as this
  // object. It is not changed after construction, so the loops over it need no protection against
  // insertions.
  DelegateSet delegates_;

  // Supplies the one reference count that both base classes share; Delegate has none of its own,
  // so each concrete feature needs this macro too.
  IMPLEMENT_REFCOUNTING(ClientAppRenderer);
};

}  // namespace client
