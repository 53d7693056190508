// The configuration of the local server's endpoint: plain TCP over
// Boost.Asio, thread-safe, the library's defaults for everything else.
#pragma once

#include <websocketpp/config/asio_no_tls.hpp>
#include <websocketpp/server.hpp>

using testee_config = websocketpp::config::asio;
