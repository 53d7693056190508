// A network printer on a loopback address for the network-printing tests:
// a real TCP listener that answers the status probe, records what each
// connection brought, and can be told to misbehave.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace test_support {

class FakeNetPrinter {
 public:
  struct Behaviour {
    // The byte that answers the probe; none: the probe is never answered.
    std::optional<char> status = '\x16';
    // The status byte waits for ReleaseStatus.
    bool hold_status = false;
    // Sent each time another `reply_every` bytes of job data have come in.
    size_t reply_every = 0;
    std::string reply;
    // Connections whose job data reaches this many bytes are closed then;
    // 0: never.
    size_t close_after = 0;
    // Close with a reset rather than an orderly end.
    bool reset = false;
    // How many connections (the first ones) get closed that way.
    int connections_to_close = 1000;
    // The first connection stops reading once its job data reaches this
    // many bytes and stays open, as a printer out of paper does; its small
    // receive buffer soon fills. 0: never.
    size_t stall_after = 0;
  };

  // Listens on `address` (127.0.0.N), on `port` or, with 0, on a port of
  // the system's choosing.
  FakeNetPrinter(const std::string& address, Behaviour behaviour, int port = 0);
  ~FakeNetPrinter();
  FakeNetPrinter(const FakeNetPrinter&) = delete;
  FakeNetPrinter& operator=(const FakeNetPrinter&) = delete;

  int port() const { return m_port; }
  // Waits for the probe, then answers it.
  void ReleaseStatus();

  // What each connection sent, the probe bytes included, and whether it
  // has ended.
  struct Connection {
    std::string bytes;
    bool ended = false;
  };
  std::vector<Connection> Connections();
  // Waits until `done` holds for the connections.
  bool WaitFor(const std::function<bool(const std::vector<Connection>&)>& done);

 private:
  void Serve();
  void ServeConnection(int fd);
  bool Answer(int fd, size_t index, size_t previous, size_t& replies_sent);

  const Behaviour m_behaviour;
  int m_listener = -1;
  int m_port = 0;
  int m_wake[2] = {-1, -1};
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::vector<Connection> m_connections;
  int m_held = -1;  // The connection whose status byte is held back.
  std::vector<int> m_stalled;  // Left open, unread, until the printer goes.
  std::thread m_thread;
};

// A loopback port on which nothing listens.
int RefusedPort(const std::string& address);

}  // namespace test_support
