/*
 * Talks to a server on the loopback interface in two ways. Exchange writes one request by hand on
 * a plain socket, reads until the peer closes or falls silent, and cuts the answer at its first
 * blank line. WebSocketRoundTrip runs a client's event loop on the calling thread, so its handlers
 * fill local variables without a lock, and returns when the loop has no work left or is stopped.
 */
#include "tests/services/server/server_exchange.h"

#include <websocketpp/client.hpp>
#include <websocketpp/config/asio_no_tls_client.hpp>

#include <sys/socket.h>
#include <sys/time.h>

#include "tests/support/loopback.h"

namespace server_test {

// The limit holds for one receive, not for the whole answer: a server that keeps sending a little
// at a time can hold a reader longer than `timeout`.
void BoundReads(int fd, std::chrono::seconds timeout) {
  timeval limit = {};
  limit.tv_sec = static_cast<time_t>(timeout.count());
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
}

Response Exchange(int port, const std::string& method, const std::string& target) {
  Response response;
  test_support::UniqueFd connection = test_support::ConnectLoopback(port);
  if (connection)
    BoundReads(connection.get());
  if (!connection || !test_support::SendAll(connection.get(), method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" +
                                                                  std::to_string(port) + "\r\nContent-Length: 0\r\n\r\n"))
    return response;
  const std::string raw = test_support::ReadUntilClosed(connection.get());
  const size_t head_end = raw.find("\r\n\r\n");
  if (raw.compare(0, 9, "HTTP/1.1 ") != 0 || head_end == std::string::npos)
    return response;
  // In "HTTP/1.1 404 Not Found" the prefix checked above takes nine characters, so the status is
  // the three from offset 9.
  response.status = std::stoi(raw.substr(9, 3));
  // Keeps the line end of the last header, so a search for a header with its "\r\n" finds that one
  // too; the body starts after all four characters.
  response.head = raw.substr(0, head_end + 2);
  response.body = raw.substr(head_end + 4);
  return response;
}

std::vector<Message> WebSocketRoundTrip(int port, const std::vector<Message>& messages) {
  using Client = websocketpp::client<websocketpp::config::asio_client>;
  Client client;
  client.clear_access_channels(websocketpp::log::alevel::all);
  client.clear_error_channels(websocketpp::log::elevel::all);
  client.init_asio();
  std::vector<Message> received;
  Client::timer_ptr give_up;
  client.set_open_handler([&](websocketpp::connection_hdl hdl) {
    for (const Message& message : messages)
      client.send(hdl, message.second, message.first);
  });
  client.set_message_handler([&](websocketpp::connection_hdl hdl, Client::message_ptr message) {
    received.emplace_back(message->get_opcode(), message->get_payload());
    if (received.size() == messages.size())
      client.close(hdl, websocketpp::close::status::normal, "");
  });
  // A pending timer is work for the event loop: without the cancel, run() would go on until the
  // ten seconds were over.
  const auto stop = [&](websocketpp::connection_hdl) { give_up->cancel(); };
  client.set_close_handler(stop);
  client.set_fail_handler(stop);
  websocketpp::lib::error_code error;
  Client::connection_ptr connection = client.get_connection("ws://127.0.0.1:" + std::to_string(port) + "/", error);
  if (error)
    return received;
  give_up = client.set_timer(10000, [&](const websocketpp::lib::error_code& timer_error) {
    // A cancelled timer calls this as well, with an error set; a true expiry has none.
    if (!timer_error)
      client.stop();
  });
  client.connect(connection);
  client.run();
  return received;
}

}  // namespace server_test
