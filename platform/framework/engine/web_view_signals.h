// The web view's signals, all connected in one place. Each is one short
// function named after its signal that turns it into one call of the
// browser; every decision stays with the browser and its client.
#pragma once

typedef struct _WebKitWebView WebKitWebView;

namespace cef_engine {

class BrowserImpl;

// `browser` must stay alive until DisconnectWebViewSignals.
void ConnectWebViewSignals(WebKitWebView* web_view, BrowserImpl* browser);
void DisconnectWebViewSignals(WebKitWebView* web_view, BrowserImpl* browser);

}  // namespace cef_engine
