// A 200 answer whose body is an open file, sent by the server on a
// connection whose answer the HTTP handler has deferred.
#pragma once

#include <string>

#include "services/server/served_file.h"
#include "services/server/testee_config.h"

using server_connection_ptr = websocketpp::server<testee_config>::connection_ptr;

// Sends the head and then the file straight from the page cache to the
// socket, without a copy in memory, and ends the connection once all of it
// is out (or the peer or the file fails it). Deferring the answer also stops
// the library's open-handshake timer, so an answer once begun runs to its
// end however slowly it is read. Called on the connection's strand.
void SendFileResponse(server_connection_ptr connection, ServedFile file, const std::string& content_type);
