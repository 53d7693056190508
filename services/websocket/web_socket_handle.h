// The page's WebSocket requests: the router handler that claims them and the
// bridge operations that apply one request to the process's client.
#pragma once

#include <json/json.h>

#include <set>
#include <string>

#include "include/wrapper/cef_message_router.h"

namespace client {
namespace WebSocketHandle {

// Claims requests that contain "WebSocket", unless they are window commands
// or JSON objects without a top-level "WebSocket" member (those belong to
// other handlers).
// Answers "null" whatever the request did; outcomes reach the page only as
// web_message calls. Failures: 1002 "request json error", 1001 "request
// json is null error".
class Handler : public CefMessageRouterBrowserSide::Handler {
 public:
  bool OnQuery(CefRefPtr<CefBrowser> browser,
               CefRefPtr<CefFrame> frame,
               int64_t query_id,
               const CefString& request,
               bool persistent,
               CefRefPtr<Callback> callback) override;
};

void CreateMessageHandlers(std::set<CefMessageRouterBrowserSide::Handler*>& handlers);

// UI thread. Applies one request member: "WSSwitch" connects to "WSIP" or
// closes, then "WSMessage" is queued for the server.
void CheckWebSocket(Json::Value request,
                    int browser_id,
                    CefRefPtr<CefMessageRouterBrowserSide::Callback> callback,
                    CefRefPtr<CefFrame> frame);
bool CreateWebSocket(std::string url,
                     int browser_id,
                     CefRefPtr<CefMessageRouterBrowserSide::Callback> callback,
                     CefRefPtr<CefFrame> frame);
bool SendWebMessage(std::string text,
                    std::string url,
                    int browser_id,
                    CefRefPtr<CefMessageRouterBrowserSide::Callback> callback,
                    CefRefPtr<CefFrame> frame);

}  // namespace WebSocketHandle
}  // namespace client
