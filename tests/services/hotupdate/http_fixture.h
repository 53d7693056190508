// A small HTTP server on an ephemeral loopback port that answers each path
// with what the test set for it (404 otherwise) and records the requests.
// Connections are served one after the other.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace hotupdate_test {

class HttpFixture {
 public:
  struct Response {
    int status = 200;
    std::string body;
    size_t piece = 0;    // send the body this many bytes at a time; 0: at once
    bool stall = false;  // send half the body, then nothing more
  };

  HttpFixture();
  ~HttpFixture();
  HttpFixture(const HttpFixture&) = delete;
  HttpFixture& operator=(const HttpFixture&) = delete;

  void Serve(const std::string& path, Response response);
  std::string Url(const std::string& path = "") const;
  std::vector<std::string> Requests();

 private:
  void AcceptLoop();
  void Answer(int client);
  // False once the fixture is stopping.
  bool WaitReadable(int fd, int timeout_ms);

  int listener_ = -1;
  int wake_[2] = {-1, -1};
  uint16_t port_ = 0;
  std::mutex mutex_;
  std::map<std::string, Response> responses_;
  std::vector<std::string> requests_;
  std::thread thread_;
};

}  // namespace hotupdate_test
