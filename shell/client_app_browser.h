// The application object of the main application's browser process.
#pragma once

#include <set>

#include "shell/client_app.h"

namespace client {

// Serves as both the application object and its own browser process handler, so one reference
// count covers both roles. Delegates add behaviour without subclassing it.
class ClientAppBrowser : public ClientApp, public CefBrowserProcessHandler {
 public:
  // Observes the browser process's events; every call does nothing by default.
  class Delegate : public virtual CefBaseRefCounted {
   public:
    // Called only for the browser process's own command line, after the default switches were
    // added.
    virtual void OnBeforeCommandLineProcessing(scoped_refptr<ClientAppBrowser> app,
                                               scoped_refptr<CefCommandLine> command_line) {
      (void)app;
      (void)command_line;
    }
    virtual void OnContextInitialized(scoped_refptr<ClientAppBrowser> app) { (void)app; }
    // May be called on different threads, depending on the kind of child process, so an override
    // must not rely on one.
    virtual void OnBeforeChildProcessLaunch(scoped_refptr<ClientAppBrowser> app,
                                            scoped_refptr<CefCommandLine> command_line) {
      (void)app;
      (void)command_line;
    }
    // What a delegate puts into the list travels to the new render process.
    virtual void OnRenderProcessThreadCreated(scoped_refptr<ClientAppBrowser> app,
                                              scoped_refptr<CefListValue> extra_info) {
      (void)app;
      (void)extra_info;
    }
  };

  using DelegateSet = std::set<scoped_refptr<Delegate>>;

  ClientAppBrowser();

  // CefApp
  void OnBeforeCommandLineProcessing(const CefString& process_type,
                                     CefRefPtr<CefCommandLine> command_line) override;
  // Returning the object itself is what makes the framework call the process hooks below.
  CefRefPtr<CefBrowserProcessHandler> GetBrowserProcessHandler() override { return this; }

  // CefBrowserProcessHandler
  void OnContextInitialized() override;
  void OnBeforeChildProcessLaunch(CefRefPtr<CefCommandLine> command_line) override;
  void OnRenderProcessThreadCreated(CefRefPtr<CefListValue> extra_info) override;
  // Null until the context is initialized, and afterwards whatever CreatePrintHandler gave.
  CefRefPtr<CefPrintHandler> GetPrintHandler() override { return print_handler_; }
  void OnScheduleMessagePumpWork(int64_t delay_ms) override;

 private:
  static void CreateDelegates(DelegateSet& delegates);
  static CefRefPtr<CefPrintHandler> CreatePrintHandler();

  // Holds a reference to each delegate for the life of this object. The set is ordered by pointer,
  // so the delegates' calling order is not the order of insertion and must not matter.
  DelegateSet delegates_;
  CefRefPtr<CefPrintHandler> print_handler_;

  // Supplies the counting that both base classes leave abstract; the last release deletes the
  // object.
  IMPLEMENT_REFCOUNTING(ClientAppBrowser);
};

}  // namespace client
