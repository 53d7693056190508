// The loopback proxy's tunnels: for a CONNECT, and for a WebSocket's
// opening request ("GET ws://..."), which WebKit sends to the proxy as it is.
// After the opening the bytes pass as they are, in both directions, until
// either side closes.
#pragma once

#include <atomic>
#include <string>

#include "platform/framework/engine/http_wire.h"

namespace cef_engine {

// `authority` is the CONNECT request's "host:port". Returns when the tunnel
// ends, or at once (with an answer of 502) when the server cannot be
// reached; `stopping` ends it early.
void RunTunnel(http::Connection& client, const std::string& authority, const std::atomic<bool>& stopping);
// `request` is the WebSocket's opening, whose target is "ws://...": it goes
// to the server in origin form, its headers but the proxy's own kept.
void RunWebSocketTunnel(http::Connection& client, const http::Request& request, const std::atomic<bool>& stopping);

}  // namespace cef_engine
