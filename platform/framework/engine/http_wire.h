// HTTP/1.1 as the loopback proxy speaks it with WebKit: requests read from a
// connection, responses written back with a length.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace cef_engine::http {

using Headers = std::vector<std::pair<std::string, std::string>>;

struct Request {
  std::string method;
  std::string target;
  std::string version;
  Headers headers;
  std::string body;
};

struct Response {
  int status = 200;
  std::string status_text;
  Headers headers;
  std::string body;
};

// Requests and headers larger than these are refused.
constexpr size_t kMaxHeadSize = 64 * 1024;
constexpr size_t kMaxBodySize = 256u << 20;

// One connection's bytes, read on demand. Not thread-safe.
class Connection {
 public:
  explicit Connection(int fd) : fd_(fd) {}

  // The next request; false when the peer closed the connection or sent
  // something this proxy does not take.
  bool ReadRequest(Request& request);
  // False when the peer is gone.
  bool Write(const std::string& bytes);
  // True once the peer has closed its end (WebKit gave the request up).
  bool PeerClosed() const;
  // What the peer sent beyond the last request read, taken away.
  std::string TakeBuffered();
  int fd() const { return fd_; }

 private:
  bool Fill();
  bool ReadHead(std::string& head);
  bool ReadBody(const Request& request, std::string& body);
  bool ReadChunked(std::string& body);
  bool ReadLine(std::string& line);

  const int fd_;
  std::string buffer_;
};

// Case-insensitive.
bool SameName(const std::string& a, const std::string& b);
// The first value of `name`; empty when absent.
std::string HeaderValue(const Headers& headers, const std::string& name);
void RemoveHeader(Headers& headers, const std::string& name);

// With Content-Length; without a body for HEAD requests and the statuses
// that have none.
std::string Serialize(const Response& response, bool head_request, bool keep_alive);

}  // namespace cef_engine::http
