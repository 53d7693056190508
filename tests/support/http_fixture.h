// A small HTTP/1.1 server on an ephemeral loopback port for tests: it
// answers each request from a table of paths and closes the connection.
#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace test_support {

class HttpFixture {
 public:
  struct Response {
    int status = 200;
    std::string content_type = "text/html";
    std::string body;
    size_t piece = 0;    // send the body this many bytes at a time; 0: at once
    bool stall = false;  // send half the body, then nothing more
  };

  HttpFixture();
  ~HttpFixture();
  HttpFixture(const HttpFixture&) = delete;
  HttpFixture& operator=(const HttpFixture&) = delete;

  void Set(const std::string& path, Response response);
  int port() const { return port_; }
  // "http://127.0.0.1:<port>" followed by `path`.
  std::string Url(const std::string& path) const;
  // The paths asked for so far, in order.
  std::vector<std::string> Requests();
  // The heads (request line and headers) of those requests, in order.
  std::vector<std::string> RequestHeads();

 private:
  void Serve();
  void Answer(int client);
  bool SendAll(int client, const std::string& bytes);
  // Holds a stalled connection open until the peer gives up or the fixture
  // stops.
  void WaitWhileStalled(int client);

  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::mutex mutex_;
  std::map<std::string, Response> routes_;
  std::vector<std::string> requests_;
  std::vector<std::string> heads_;
  std::thread thread_;
};

}  // namespace test_support
