/*
 * Serves canned responses from one background thread that the constructor starts and the
 * destructor joins. The thread accepts a connection, reads a request head, looks up its path,
 * sends the response and closes, one client at a time, so a stalled response holds up those that
 * follow. Routes and recorded requests are shared with the test's thread under the mutex.
 */
#include "tests/support/http_fixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>

namespace test_support {

HttpFixture::HttpFixture() {
  listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(address);
  // The port was left at zero, so bind picks a free one and getsockname writes it back into the
  // address.
  if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
      listen(listener_, 64) != 0 || getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    throw std::runtime_error("cannot listen on loopback");
  port_ = ntohs(address.sin_port);
  // Started last, because Serve needs the listener to be ready.
  thread_ = std::thread([this] { Serve(); });
}

HttpFixture::~HttpFixture() {
  // The flag must be set before the join or Serve would not return, and the listener is closed
  // only once the thread has stopped using it.
  stopping_ = true;
  thread_.join();
  close(listener_);
}

void HttpFixture::Set(const std::string& path, Response response) {
  std::lock_guard<std::mutex> lock(mutex_);
  routes_[path] = std::move(response);
}

std::string HttpFixture::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<std::string> HttpFixture::Requests() {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

std::vector<std::string> HttpFixture::RequestHeads() {
  std::lock_guard<std::mutex> lock(mutex_);
  return heads_;
}

void HttpFixture::Serve() {
  while (!stopping_) {
    pollfd entry = {listener_, POLLIN, 0};
    // The short timeout lets an idle loop notice the stop flag within about 20 ms.
    if (poll(&entry, 1, 20) <= 0)
      continue;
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
  // Reads until the empty line that ends the head. A client that is silent for 2 s, or closes
  // early, is dropped without being recorded.
  while (request.find("\r\n\r\n") == std::string::npos) {
    pollfd entry = {client, POLLIN, 0};
    if (poll(&entry, 1, 2000) <= 0)
      return;
    const ssize_t n = recv(client, buffer, sizeof(buffer), 0);
    if (n <= 0)
      return;
    request.append(buffer, static_cast<size_t>(n));
  }
  const std::string line = request.substr(0, request.find("\r\n"));
  const size_t first_space = line.find(' ');
  const size_t second_space = line.find(' ', first_space + 1);
  // For "GET /a?b=1 HTTP/1.1" the spaces are at 3 and 10, giving "/a?b=1"; the query is part of
  // the key that routes are looked up by.
  const std::string path = line.substr(first_space + 1, second_space - first_space - 1);
  Response response{404, "text/html", "<html><body>not found</body></html>"};
  {
    // The response is copied out under the lock, so Set can replace the route while this one is
    // being sent.
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.push_back(path);
    heads_.push_back(request.substr(0, request.find("\r\n\r\n")));
    auto it = routes_.find(path);
    if (it != routes_.end())
      response = it->second;
  }
  const std::string head = "HTTP/1.1 " + std::to_string(response.status) + " X\r\nContent-Type: " +
                           response.content_type + "\r\nContent-Length: " + std::to_string(response.body.size()) +
                           "\r\nConnection: close\r\n\r\n";
  if (!SendAll(client, head))
    return;
  // The head has already announced the full length, so the client keeps waiting for the rest. A
  // stalled body of 10 bytes with a piece of 4 goes out as 4 bytes, then 1.
  const std::string body = response.stall ? response.body.substr(0, response.body.size() / 2) : response.body;
  const size_t piece = response.piece ? response.piece : std::max<size_t>(body.size(), 1);
  for (size_t offset = 0; offset < body.size(); offset += piece) {
    if (!SendAll(client, body.substr(offset, piece)))
      return;
  }
  if (response.stall)
    WaitWhileStalled(client);
}

bool HttpFixture::SendAll(int client, const std::string& bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error; SIGPIPE would otherwise end
    // the test process.
    const ssize_t n = send(client, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0)
      return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

void HttpFixture::WaitWhileStalled(int client) {
  char buffer[256];
  while (!stopping_) {
    pollfd entry = {client, POLLIN, 0};
    // Bytes that still arrive are read and dropped; zero or an error means the peer has gone.
    if (poll(&entry, 1, 10) > 0 && recv(client, buffer, sizeof(buffer), 0) <= 0)
      return;
  }
}

}  // namespace test_support
