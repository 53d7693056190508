// The accessibility tree of a windowless browser's page while its host has
// accessibility on: a script in a world of its own reads the page and posts
// the tree, again on every change, and each posting reaches the client's
// accessibility handler as the framework's event list. Every page the
// browser loads meanwhile is read too. UI thread.
#pragma once

#include <string>

#include "include/cef_browser.h"

typedef struct _WebKitJavascriptResult WebKitJavascriptResult;
typedef struct _WebKitUserContentManager WebKitUserContentManager;
typedef struct _WebKitUserScript WebKitUserScript;
typedef struct _WebKitWebView WebKitWebView;

namespace cef_engine {

class OffscreenAccessibility {
 public:
  // Starts reading `web_view`'s page for `browser`, which outlives this.
  OffscreenAccessibility(CefBrowser* browser, WebKitWebView* web_view);
  // Stops reading; nothing more reaches the handler.
  ~OffscreenAccessibility();
  OffscreenAccessibility(const OffscreenAccessibility&) = delete;
  OffscreenAccessibility& operator=(const OffscreenAccessibility&) = delete;

  void OnTreePosted(WebKitJavascriptResult* result);

 private:
  CefBrowser* browser_;
  WebKitWebView* web_view_;  // Referenced.
  WebKitUserContentManager* content_;
  WebKitUserScript* script_;
  std::string handler_name_;
  unsigned long message_handler_ = 0;
};

}  // namespace cef_engine
