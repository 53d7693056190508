// The renderer of one web process: the application's render-process handler
// and the browsers (WebKit pages) of the process. Everything runs on the web
// process's main thread, where WebKit emits its signals; that thread is the
// framework's TID_RENDERER.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "include/cef_app.h"

typedef struct _WebKitFrame WebKitFrame;
typedef struct _WebKitScriptWorld WebKitScriptWorld;
typedef struct _WebKitWebExtension WebKitWebExtension;
typedef struct _WebKitWebPage WebKitWebPage;

namespace cef_internal {

class RendererBrowser;

class RendererProcess {
 public:
  // Sets the renderer up in this web process: the handler hears
  // OnRenderThreadCreated and OnWebKitInitialized now, then the events of
  // every page and frame. False when WebKit has not started the module.
  static bool Start(CefRefPtr<CefApp> application);
  // Null before Start.
  static RendererProcess* Get();

  CefRefPtr<CefRenderProcessHandler> handler() const { return handler_; }
  // A script world of the framework's own: what it runs there (focus
  // watching, reading a document) is out of the page's reach.
  WebKitScriptWorld* isolated_world() const { return isolated_world_; }
  const std::string& request_token() const { return request_token_; }

  // The live browser with this identifier, or null.
  CefRefPtr<RendererBrowser> FindBrowser(int identifier) const;
  // The page is gone; its browser is dropped.
  void RemoveBrowser(uint64_t page_id);

 private:
  RendererProcess(CefRefPtr<CefRenderProcessHandler> handler, std::string request_token);

  // WebKit's signals.
  static void PageCreated(WebKitWebExtension* extension, WebKitWebPage* page, void* self);
  static void WindowObjectCleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame, void* self);

  const CefRefPtr<CefRenderProcessHandler> handler_;
  const std::string request_token_;
  WebKitScriptWorld* isolated_world_;
  std::map<uint64_t, CefRefPtr<RendererBrowser>> browsers_;
};

}  // namespace cef_internal
