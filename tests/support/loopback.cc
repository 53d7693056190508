/*
 * Wraps blocking IPv4 sockets on the loopback interface. Listener and client connections are held
 * in UniqueFd, which closes them when it goes out of scope, while the read and write helpers
 * borrow a plain descriptor and leave it open. The readers loop because TCP may deliver a message
 * in pieces of whatever size.
 */
#include "tests/support/loopback.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <strings.h>

namespace test_support {
namespace {

sockaddr_in LoopbackAddress(int port) {
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

bool Readable(int fd, int timeout_ms) {
  pollfd watched = {fd, POLLIN, 0};
  return poll(&watched, 1, timeout_ms) > 0;
}

}  // namespace

UniqueFd::~UniqueFd() {
  if (fd_ >= 0)
    close(fd_);
}

// Closes the descriptor held so far before taking over the other's. The self check keeps a move
// onto itself from closing the descriptor it is meant to keep.
UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0)
      close(fd_);
    fd_ = other.release();
  }
  return *this;
}

// Leaves -1 behind, so the destructor does nothing and closing falls to the caller.
int UniqueFd::release() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

LoopbackListener::LoopbackListener() : socket_(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
  sockaddr_in address = LoopbackAddress(0);
  socklen_t length = sizeof(address);
  // Port 0 asks the system for a free port, and getsockname then fills in the one it chose.
  if (!socket_ || bind(socket_.get(), reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
      listen(socket_.get(), 16) != 0 || getsockname(socket_.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0)
    throw std::runtime_error("cannot listen on the loopback interface");
  port_ = ntohs(address.sin_port);
}

std::optional<UniqueFd> LoopbackListener::Accept(std::chrono::milliseconds timeout) {
  // Polling first bounds the wait, since accept4 on this blocking socket has no timeout of its
  // own.
  if (!Readable(socket_.get(), static_cast<int>(timeout.count())))
    return std::nullopt;
  UniqueFd connection(accept4(socket_.get(), nullptr, nullptr, SOCK_CLOEXEC));
  if (!connection)
    return std::nullopt;
  return connection;
}

// A zero timeout makes poll return at once, and the connection stays queued for Accept.
bool LoopbackListener::HasPendingConnection() { return Readable(socket_.get(), 0); }

UniqueFd ConnectLoopback(int port) {
  UniqueFd connection(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  const sockaddr_in address = LoopbackAddress(port);
  if (!connection || connect(connection.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0)
    return UniqueFd();
  return connection;
}

// Loops because send may take only part of the data. False can therefore mean that the peer
// already received some of it.
bool SendAll(int fd, const std::string& data) {
  size_t sent = 0;
  while (sent < data.size()) {
    const ssize_t written = send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (written < 0 && errno == EINTR)
      continue;
    if (written <= 0)
      return false;
    sent += static_cast<size_t>(written);
  }
  return true;
}

std::string ReadUntilClosed(int fd) {
  std::string data;
  char chunk[65536];
  for (;;) {
    const ssize_t received = recv(fd, chunk, sizeof(chunk), 0);
    if (received < 0 && errno == EINTR)
      continue;
    // An error ends the read just as a close does, and what arrived before it is returned.
    if (received <= 0)
      return data;
    data.append(chunk, static_cast<size_t>(received));
  }
}

std::optional<std::string> HeaderValue(const std::string& head, const std::string& name) {
  // With the colon included, asking for "Content" does not match "Content-Length".
  const std::string wanted = name + ":";
  // Starting at the first line break skips the request or status line.
  size_t line_start = head.find("\r\n");
  while (line_start != std::string::npos && line_start + 2 < head.size()) {
    line_start += 2;
    const size_t line_end = head.find("\r\n", line_start);
    const std::string line = head.substr(line_start, line_end - line_start);
    if (line.size() >= wanted.size() && strncasecmp(line.c_str(), wanted.c_str(), wanted.size()) == 0) {
      // Only spaces are skipped: "Content-Length: 5" has its colon at 14 and yields "5" from 16. A
      // header with nothing after the colon gives an empty string, unlike an absent one.
      const size_t value = line.find_first_not_of(' ', wanted.size());
      return value == std::string::npos ? std::string() : line.substr(value);
    }
    line_start = line_end;
  }
  return std::nullopt;
}

std::optional<HttpMessage> ReadHttpMessage(int fd) {
  std::string data;
  char chunk[65536];
  size_t head_end;
  // The whole buffer is searched again after each read, so an empty line split between two reads
  // is still found.
  while ((head_end = data.find("\r\n\r\n")) == std::string::npos) {
    const ssize_t received = recv(fd, chunk, sizeof(chunk), 0);
    if (received <= 0)
      return std::nullopt;
    data.append(chunk, static_cast<size_t>(received));
  }
  // The head keeps the line break of its last header. Bytes after the empty line came with the
  // same reads and already belong to the body.
  HttpMessage message{data.substr(0, head_end + 2), data.substr(head_end + 4)};
  // Without the header the length is 0 and no further read is made.
  const size_t length = std::stoul(HeaderValue(message.head, "Content-Length").value_or("0"));
  while (message.body.size() < length) {
    const ssize_t received = recv(fd, chunk, sizeof(chunk), 0);
    if (received <= 0)
      return std::nullopt;
    message.body.append(chunk, static_cast<size_t>(received));
  }
  return message;
}

}  // namespace test_support
