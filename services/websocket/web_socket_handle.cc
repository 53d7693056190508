/*
 * Turns a page's WebSocket query into calls on one factory shared by the whole process. OnQuery
 * filters and parses the text, CheckWebSocket reads the switch and the message from the member,
 * and the two bridge functions hand them to the factory. The query is answered once those calls
 * have returned, and their results are dropped on the way.
 */
#include "services/websocket/web_socket_handle.h"

#include <utility>

#include "services/websocket/web_socket_factory.h"
#include "services/websocket/web_socket_request.h"
#include "services/window/window_command.h"
#include "shell/json_util.h"

namespace client {
namespace WebSocketHandle {
namespace {

// The check and the creation take no lock, so calls have to stay on one thread.
WebSocketFactory* Factory() {
  if (!WebSocketFactory::m_pInstance)
    WebSocketFactory::m_pInstance = new WebSocketFactory();
  return WebSocketFactory::m_pInstance;
}

}  // namespace

bool Handler::OnQuery(CefRefPtr<CefBrowser> browser,
                      CefRefPtr<CefFrame> frame,
                      int64_t,
                      const CefString& request,
                      bool,
                      CefRefPtr<Callback> callback) {
  const std::string text = request.ToString();
  // Filtering on the raw text first keeps other handlers' queries from being parsed here and
  // failing with 1002.
  if (text.find("WebSocket") == std::string::npos || window_test::IsWindowCommand(text))
    return false;
  const std::optional<Json::Value> root = json_util::Parse(text);
  if (!root) {
    callback->Failure(1002, "request json error");
    return true;
  }
  if (root->isObject() && !root->isMember("WebSocket"))
    return false;
  // Only an object may be indexed by a string key. An array such as ["WebSocket"] therefore
  // becomes null here and fails with 1001, as {"WebSocket":null} does.
  const Json::Value member = root->isObject() ? (*root)["WebSocket"] : Json::Value();
  if (member.isNull()) {
    callback->Failure(1001, "request json is null error");
    return true;
  }
  CheckWebSocket(member, browser ? browser->GetIdentifier() : 0, callback, frame);
  callback->Success(json_util::WriteCompact(Json::Value()));
  return true;
}

void CreateMessageHandlers(std::set<CefMessageRouterBrowserSide::Handler*>& handlers) {
  handlers.insert(new Handler());
}

void CheckWebSocket(Json::Value request,
                    int browser_id,
                    CefRefPtr<CefMessageRouterBrowserSide::Callback> callback,
                    CefRefPtr<CefFrame> frame) {
  // The two members are independent: {"WSSwitch":0,"WSMessage":"a"} closes and then still pushes
  // "a".
  if (const std::optional<bool> on = ReadSwitch(request)) {
    if (*on)
      CreateWebSocket(ReadText(request, "WSIP").value_or(""), browser_id, callback, frame);
    else
      Factory()->CloseWebSocket();
  }
  if (std::optional<std::string> message = ReadText(request, "WSMessage"))
    SendWebMessage(std::move(*message), "", browser_id, callback, frame);
}

bool CreateWebSocket(std::string url,
                     int browser_id,
                     CefRefPtr<CefMessageRouterBrowserSide::Callback>,
                     CefRefPtr<CefFrame>) {
  return Factory()->CreateWebSocket(std::move(url), browser_id);
}

bool SendWebMessage(std::string text,
                    std::string,
                    int,
                    CefRefPtr<CefMessageRouterBrowserSide::Callback>,
                    CefRefPtr<CefFrame>) {
  Factory()->PushMessage(std::move(text), "");
  return true;
}

}  // namespace WebSocketHandle
}  // namespace client
