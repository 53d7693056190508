/*
 * Connects a proxy client to the server it asked for and then copies bytes both ways on the
 * calling thread. Both entry points connect first and answer 502 on failure, then send on what the
 * client has already sent, and only then start the relay. They close the server's socket
 * themselves and leave the client's to its connection object.
 */
#include "platform/framework/engine/tunnel.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "platform/framework/ipc/protocol.h"
#include "platform/text/url.h"

namespace cef_engine {
namespace {

// How often a quiet tunnel looks whether the proxy is stopping.
constexpr int kWatchIntervalMs = 100;

int ConnectTo(const std::string& authority) {
  // The last colon splits off the port, so "[::1]:443" gives "[::1]" and "443". The brackets then
  // go, because getaddrinfo expects the bare address.
  const size_t colon = authority.rfind(':');
  if (colon == std::string::npos || colon == 0)
    return -1;
  std::string host = authority.substr(0, colon);
  if (host.size() > 2 && host.front() == '[' && host.back() == ']')
    host = host.substr(1, host.size() - 2);
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), authority.substr(colon + 1).c_str(), &hints, &found) != 0)
    return -1;
  int fd = -1;
  // Tries the resolved addresses in turn until one connects; a failed socket is closed and `fd` is
  // set back to -1 so that the loop goes on.
  for (addrinfo* address = found; address && fd < 0; address = address->ai_next) {
    fd = socket(address->ai_family, address->ai_socktype | SOCK_CLOEXEC, address->ai_protocol);
    if (fd >= 0 && connect(fd, address->ai_addr, address->ai_addrlen) != 0) {
      close(fd);
      fd = -1;
    }
  }
  freeaddrinfo(found);
  return fd;
}

bool SendAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a write to a closed
    // peer into an error, where SIGPIPE would by default end the process.
    const ssize_t sent = send(fd, data, size, MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR)
      continue;
    if (sent <= 0)
      return false;
    data += sent;
    size -= static_cast<size_t>(sent);
  }
  return true;
}

// Moves what is waiting on `from` to `to`; false when either is done.
bool Pass(int from, int to) {
  char chunk[16 * 1024];
  const ssize_t read = recv(from, chunk, sizeof(chunk), 0);
  // An interrupted read says nothing about the connection, so the tunnel goes on.
  if (read < 0 && errno == EINTR)
    return true;
  return read > 0 && SendAll(to, chunk, static_cast<size_t>(read));
}

// Passes bytes both ways until either side is done or the proxy stops.
void Relay(int client, int server, const std::atomic<bool>& stopping) {
  while (!stopping) {
    pollfd ends[] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
    // The timeout bounds the wait for `stopping`: with no traffic the flag is read again after
    // about 100 ms.
    const int ready = poll(ends, 2, kWatchIntervalMs);
    if (ready < 0 && errno != EINTR)
      return;
    if (ready <= 0)
      continue;
    // Tests for any event, not just POLLIN: a hang-up or error also leads to recv, which then
    // reports the end and stops the relay.
    if ((ends[0].revents && !Pass(client, server)) || (ends[1].revents && !Pass(server, client)))
      return;
  }
}

void AnswerUnreachable(http::Connection& client) {
  http::Response unreachable;
  unreachable.status = 502;
  unreachable.status_text = "Bad Gateway";
  client.Write(http::Serialize(unreachable, false, false));
}

}  // namespace

void RunTunnel(http::Connection& client, const std::string& authority, const std::atomic<bool>& stopping) {
  const int server = ConnectTo(authority);
  if (server < 0) {
    AnswerUnreachable(client);
    return;
  }
  // Bytes the client sent right behind its CONNECT are already out of the socket, so the relay
  // would never see them; they go to the server before it starts.
  const std::string early = client.TakeBuffered();
  if (client.Write("HTTP/1.1 200 Connection Established\r\n\r\n") && SendAll(server, early.data(), early.size()))
    Relay(client.fd(), server, stopping);
  close(server);
}

void RunWebSocketTunnel(http::Connection& client, const http::Request& request, const std::atomic<bool>& stopping) {
  const std::optional<platform::url::Url> url = platform::url::Parse(request.target);
  const int server = url ? ConnectTo(url->host + ":" + (url->port.empty() ? "80" : url->port)) : -1;
  if (server < 0) {
    AnswerUnreachable(client);
    return;
  }
  std::string opening = request.method + " " + (url->path.empty() ? "/" : url->path) + url->query + " " +
                        request.version + "\r\n";
  for (const auto& [name, value] : request.headers) {
    if (!http::SameName(name, "Proxy-Connection") && !http::SameName(name, "Proxy-Authorization") &&
        !http::SameName(name, ipc::kRequestHeader))
      opening += name + ": " + value + "\r\n";
  }
  // No answer is written to the client here: the server's own reply to the opening comes back
  // through the relay.
  opening += "\r\n" + request.body + client.TakeBuffered();
  if (SendAll(server, opening.data(), opening.size()))
    Relay(client.fd(), server, stopping);
  close(server);
}

}  // namespace cef_engine
