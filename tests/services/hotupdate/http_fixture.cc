/*
 * Serves canned answers from one background thread, which accepts a connection, answers it and
 * closes it before taking the next. The test's thread and the server thread share the answers and
 * the request log under one mutex. A pipe ends the thread: its waits watch the pipe next to the
 * socket, and the destructor writes a byte to it.
 */
#include "tests/services/hotupdate/http_fixture.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace hotupdate_test {
namespace {

void SendAll(int fd, const std::string& bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    // MSG_NOSIGNAL turns a client that hung up into an error return; otherwise SIGPIPE would end
    // the test program.
    const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0)
      return;
    sent += static_cast<size_t>(n);
  }
}

}  // namespace

HttpFixture::HttpFixture() {
  listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The port is still 0 at bind, so the system picks a free one, and getsockname writes it back
  // into the address.
  socklen_t length = sizeof(address);
  if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
      listen(listener_, 8) != 0 || getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
      pipe2(wake_, O_CLOEXEC) != 0)
    throw std::runtime_error("http fixture: no socket");
  port_ = ntohs(address.sin_port);
  // Started last, because the thread uses the listener and the pipe at once.
  thread_ = std::thread([this] { AcceptLoop(); });
}

HttpFixture::~HttpFixture() {
  (void)!write(wake_[1], "x", 1);
  // The byte is never read, so the pipe stays readable and later waits return false too. The
  // descriptors are closed only once the thread no longer uses them.
  thread_.join();
  close(listener_);
  close(wake_[0]);
  close(wake_[1]);
}

void HttpFixture::Serve(const std::string& path, Response response) {
  std::lock_guard<std::mutex> lock(mutex_);
  responses_[path] = std::move(response);
}

std::string HttpFixture::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<std::string> HttpFixture::Requests() {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

bool HttpFixture::WaitReadable(int fd, int timeout_ms) {
  struct pollfd fds[2] = {{fd, POLLIN, 0}, {wake_[0], POLLIN, 0}};
  poll(fds, 2, timeout_ms);
  return !(fds[1].revents & POLLIN);
}

void HttpFixture::AcceptLoop() {
  while (WaitReadable(listener_, -1)) {
    const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0)
      continue;
    Answer(client);
    close(client);
  }
}

void HttpFixture::Answer(int client) {
  std::string request;
  char buffer[4096];
  while (request.find("\r\n\r\n") == std::string::npos) {
    if (!WaitReadable(client, 5000))
      return;
    const ssize_t n = recv(client, buffer, sizeof(buffer), 0);
    if (n <= 0)
      return;
    request.append(buffer, static_cast<size_t>(n));
  }
  // For "GET /a HTTP/1.1" start is 4 and the next space is at 6, which gives "/a".
  const size_t start = request.find(' ') + 1;
  const std::string path = request.substr(start, request.find(' ', start) - start);
  Response response{404, "<html>Not Found</html>"};
  {
    // The answer is copied under the lock, so slow sending does not block Serve or Requests.
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.push_back(path);
    if (responses_.count(path))
      response = responses_[path];
  }
  // The length covers the full body even when stalling, so the client keeps waiting for the
  // missing half.
  SendAll(client, "HTTP/1.1 " + std::to_string(response.status) +
                      " Answer\r\nConnection: close\r\nContent-Length: " + std::to_string(response.body.size()) +
                      "\r\n\r\n");
  if (response.stall) {
    SendAll(client, response.body.substr(0, response.body.size() / 2));
    WaitReadable(client, -1);  // until the client gives up, or the fixture stops
    return;
  }
  // Adding 1 keeps the step above zero for an empty body and still sends any other body in one go.
  const size_t piece = response.piece ? response.piece : response.body.size() + 1;
  for (size_t at = 0; at < response.body.size(); at += piece) {
    SendAll(client, response.body.substr(at, piece));
    if (response.piece)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace hotupdate_test
