// Raw HTTP exchanges and WebSocket round trips with a local server, for its
// tests. Raw requests go out byte for byte: HTTP clients would normalise the
// dots of traversal targets away.
#pragma once

#include <websocketpp/frame.hpp>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace server_test {

struct Response {
  int status = 0;
  std::string head;
  std::string body;
};

// Makes reads from `fd` give up after `timeout` without data, so that a
// server that stalls fails a test instead of hanging it.
void BoundReads(int fd, std::chrono::seconds timeout = std::chrono::seconds(10));

// Sends `method target` with a Host header and reads the answer until the
// server closes the connection (or stalls ten seconds); status 0 when there
// was no answer.
Response Exchange(int port, const std::string& method, const std::string& target);

using Message = std::pair<websocketpp::frame::opcode::value, std::string>;

// Opens a WebSocket to the server, sends `messages` and returns what comes
// back, once as many messages have arrived or ten seconds have passed.
std::vector<Message> WebSocketRoundTrip(int port, const std::vector<Message>& messages);

}  // namespace server_test
