// The message router: the page's asynchronous query function and the
// browser-side handlers that answer it.
//
// The renderer side binds the query and cancel functions into every script
// context. The page calls window.Printer({request, onSuccess, onFailure,
// persistent}) and gets a request id; window.PrinterCancel(id) cancels. The
// query travels to the browser process as the process message named after
// the query function plus "Msg"; the browser side offers it to its handlers
// in the order they were added, and the first that claims it answers
// through its callback, from any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "include/cef_browser.h"
#include "include/cef_v8.h"

struct CefMessageRouterConfig {
  // The system's configuration: "Printer", "PrinterCancel", and queries
  // from the local application and the shell's test pages only.
  CefMessageRouterConfig();

  // Bound as members of `window` in every script context.
  CefString js_query_function;
  CefString js_cancel_function;
  // Origins ("scheme://host[:port]") whose frames may query. The browser
  // side judges a query by the URL it knows for the querying frame, never
  // by what the renderer says; a query from any other frame fails as an
  // unclaimed one does.
  std::vector<std::string> query_origins;

  // Whether a frame showing `url` may query.
  bool AllowsOrigin(const CefString& url) const;
};

class CefMessageRouterBrowserSide : public virtual CefBaseRefCounted {
 public:
  // Answers one query. May be called on any thread; the answer travels to
  // the UI thread, in the order of the calls made on one thread, and on to
  // the page. A non-persistent query takes only its first answer; a
  // persistent one takes every Success until its first Failure. Answers to
  // a query that has ended are dropped.
  class Callback : public virtual CefBaseRefCounted {
   public:
    virtual void Success(const CefString& response) = 0;
    virtual void Failure(int error_code, const CefString& error_message) = 0;
  };

  class Handler {
   public:
    using Callback = CefMessageRouterBrowserSide::Callback;

    virtual ~Handler() = default;
    // UI thread. True claims the query; false leaves it to the next handler.
    virtual bool OnQuery(CefRefPtr<CefBrowser> browser,
                         CefRefPtr<CefFrame> frame,
                         int64_t query_id,
                         const CefString& request,
                         bool persistent,
                         CefRefPtr<Callback> callback) {
      (void)browser, (void)frame, (void)query_id, (void)request, (void)persistent, (void)callback;
      return false;
    }
    // The page cancelled the query, or its frame or browser went away.
    // `frame` is null when the router no longer knows it.
    virtual void OnQueryCanceled(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, int64_t query_id) {
      (void)browser, (void)frame, (void)query_id;
    }
  };

  // Every method below runs on the UI thread.
  static CefRefPtr<CefMessageRouterBrowserSide> Create(const CefMessageRouterConfig& config);

  // Handlers are offered queries in the order they were added; `first` puts
  // this one before the others. False when it is already there. The router
  // does not own its handlers.
  virtual bool AddHandler(Handler* handler, bool first) = 0;
  // Cancels the handler's pending queries first; their pages get the
  // failure -1 "The query has been canceled". False when unknown.
  virtual bool RemoveHandler(Handler* handler) = 0;
  // Cancels the pending queries of `browser` and of `handler` (null: of
  // any), as RemoveHandler does.
  virtual void CancelPending(CefRefPtr<CefBrowser> browser, Handler* handler) = 0;
  virtual int GetPendingCount(CefRefPtr<CefBrowser> browser, Handler* handler) = 0;

  // The page is gone in each of these; its queries are cancelled without an
  // answer.
  virtual void OnBeforeClose(CefRefPtr<CefBrowser> browser) = 0;
  virtual void OnRenderProcessTerminated(CefRefPtr<CefBrowser> browser) = 0;
  // `frame` navigates: its queries and those of the frames inside it end.
  virtual void OnBeforeBrowse(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame) = 0;

  // True for the router's own messages.
  virtual bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser,
                                        CefProcessId source_process,
                                        CefRefPtr<CefProcessMessage> message) = 0;
};

class CefMessageRouterRendererSide : public virtual CefBaseRefCounted {
 public:
  // Every method runs on the renderer's main thread.
  static CefRefPtr<CefMessageRouterRendererSide> Create(const CefMessageRouterConfig& config);

  // Pending queries of `browser` and `context` (null: of any).
  virtual int GetPendingCount(CefRefPtr<CefBrowser> browser, CefRefPtr<CefV8Context> context) = 0;

  // Binds the query and cancel functions into the context's window,
  // read-only, not enumerable and not deletable.
  virtual void OnContextCreated(CefRefPtr<CefBrowser> browser,
                                CefRefPtr<CefFrame> frame,
                                CefRefPtr<CefV8Context> context) = 0;
  // Ends the context's pending queries, telling the browser side.
  virtual void OnContextReleased(CefRefPtr<CefBrowser> browser,
                                 CefRefPtr<CefFrame> frame,
                                 CefRefPtr<CefV8Context> context) = 0;
  // True for the router's own answer messages.
  virtual bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser,
                                        CefProcessId source_process,
                                        CefRefPtr<CefProcessMessage> message) = 0;
};
