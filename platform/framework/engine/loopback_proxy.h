// The in-process HTTP proxy that WebKit sends every plain http request to,
// so each meets the framework's request handling (the client's request
// handler, resource handlers, scheme handler factories, response filters)
// before anything goes out, and a page of http://tests keeps that origin.
//
// It listens on 127.0.0.1 at a port of the system's choice and serves only
// its own user's processes (WebKit's network process among them): another
// local user cannot use it as an open proxy. A request that carries the
// renderer's header with this run's token belongs to the browser it names
// and meets the framework's handling; one without (WebKit's own checks,
// such as cross-origin preflights, which the framework never shows its
// clients) goes straight to the network. A page's WebSocket to a plain
// ws:// address, and a CONNECT, get a tunnel to their server. Each connection has a
// thread of its own, so no request ever waits for the UI thread or for
// another request.
#pragma once

#include <string>

#include "include/cef_load_handler.h"

namespace cef_engine {

class LoopbackProxy {
 public:
  // Framework start and shut-down.
  static bool Start();
  static void Stop();

  // Any thread. "http://127.0.0.1:<port>"; empty while not running.
  static std::string Address();
  // Any thread. The token of the renderer's request header.
  static std::string Token();
  // Any thread. Why the proxy could not answer the last request for `url`
  // of browser `browser_id` (WebKit then sees the connection close); taken
  // once, ERR_NONE when there is nothing to take.
  static cef_errorcode_t TakeFailure(int browser_id, const std::string& url);
};

}  // namespace cef_engine
