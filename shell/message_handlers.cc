/*
 * Collects the query handlers into the caller's vector. One is made directly; the others come from
 * service factories that fill a set, which Append copies to the end of the list.
 */
#include "shell/message_handlers.h"

#include <set>

#include "services/print/print_handler.h"
#include "services/websocket/web_socket_handle.h"
#include "services/window/window_test_handler.h"
#include "shell/prompt_handler.h"

namespace client {
namespace test_runner {
namespace {

using HandlerSet = std::set<CefMessageRouterBrowserSide::Handler*>;

// A set sorts its pointers by address, so only the order between calls is fixed, not that of
// several handlers from one factory.
void Append(void (*create)(HandlerSet&), std::vector<CefMessageRouterBrowserSide::Handler*>& handlers) {
  HandlerSet made;
  create(made);
  handlers.insert(handlers.end(), made.begin(), made.end());
}

}  // namespace

void CreateMessageHandlers(std::vector<CefMessageRouterBrowserSide::Handler*>& handlers) {
  handlers.push_back(new PromptHandler());
  Append(&Print::CreateMessageHandlers, handlers);
  Append(&WebSocketHandle::CreateMessageHandlers, handlers);
  Append(&window_test::CreateMessageHandlers, handlers);
}

}  // namespace test_runner
}  // namespace client
