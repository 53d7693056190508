// Plain TCP on 127.0.0.1 for tests that talk to a real peer: a listener on a
// free port, a client connection, whole reads and writes.
#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace test_support {

// Owns a file descriptor.
class UniqueFd {
 public:
  explicit UniqueFd(int fd = -1) : fd_(fd) {}
  ~UniqueFd();
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept;
  int get() const { return fd_; }
  int release();
  explicit operator bool() const { return fd_ >= 0; }

 private:
  int fd_;
};

// A socket listening on 127.0.0.1 on a port the system chose.
class LoopbackListener {
 public:
  LoopbackListener();
  int port() const { return port_; }
  // The next connection; none when none comes within `timeout`.
  std::optional<UniqueFd> Accept(std::chrono::milliseconds timeout);
  // Whether a connection waits to be accepted right now.
  bool HasPendingConnection();

 private:
  UniqueFd socket_;
  int port_ = 0;
};

// A connection to 127.0.0.1:`port`; empty when refused.
UniqueFd ConnectLoopback(int port);
bool SendAll(int fd, const std::string& data);
// Everything the peer sends until it closes the connection.
std::string ReadUntilClosed(int fd);

// One HTTP message read from a connection: the header block (up to the empty
// line) and a body of its Content-Length.
struct HttpMessage {
  std::string head;
  std::string body;
};
std::optional<HttpMessage> ReadHttpMessage(int fd);
// The value of header `name` in `head`; none when absent.
std::optional<std::string> HeaderValue(const std::string& head, const std::string& name);

}  // namespace test_support
