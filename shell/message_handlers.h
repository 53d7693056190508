#pragma once

#include <vector>

#include "include/wrapper/cef_message_router.h"

namespace client {
namespace test_runner {

// Makes the four query handlers of a client handler, in the order the router
// offers them queries: prompt answers, print requests, WebSocket requests,
// then the window commands, whose claim word may stand anywhere in a text.
// The caller owns them.
void CreateMessageHandlers(std::vector<CefMessageRouterBrowserSide::Handler*>& handlers);

}  // namespace test_runner
}  // namespace client
