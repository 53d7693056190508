// A TLS WebSocket server on an ephemeral loopback port, recording what its
// clients do. Every call on a connection runs on the server's own io thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <websocketpp/config/asio.hpp>
#include <websocketpp/server.hpp>

#include "tests/services/websocket/test_certificates.h"

namespace websocket_test {

// The library's server waits five seconds for a TLS close that a client
// which simply drops the connection never sends; a test need not.
struct TestServerConfig : websocketpp::config::asio_tls {
  typedef TestServerConfig type;
  struct transport_config : websocketpp::config::asio_tls::transport_config {
    static const long timeout_socket_shutdown = 100;
  };
  typedef websocketpp::transport::asio::endpoint<transport_config> transport_type;
};

class TlsTestServer {
 public:
  using Clock = std::chrono::steady_clock;

  explicit TlsTestServer(const KeyPair& identity);
  ~TlsTestServer();

  // wss://<host>:<port>/
  std::string Url(const std::string& host = "127.0.0.1") const;
  uint16_t port() const { return port_; }

  int Opens();
  // Connections that never opened (a refused TLS handshake among them).
  int Failures();
  // The non-empty texts received, in order.
  std::vector<std::string> Texts();
  // When each empty text (a heartbeat) arrived.
  std::vector<Clock::time_point> EmptyTexts();
  // The close code each closed connection received from its client.
  std::vector<int> CloseCodes();

  void SendToClients(const std::string& text);

  // Keeps the next connection's TLS handshake from starting until
  // ReleaseHandshake, so its client stays connecting meanwhile.
  void HoldNextHandshake();
  // Waits until a held connection has come in; false after ten seconds.
  bool WaitForHeldHandshake();
  void ReleaseHandshake();

 private:
  void HoldIfAsked();

  using Server = websocketpp::server<TestServerConfig>;

  Server server_;
  uint16_t port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::set<websocketpp::connection_hdl, std::owner_less<websocketpp::connection_hdl>> open_;
  int opens_ = 0;
  int failures_ = 0;
  std::vector<std::string> texts_;
  std::vector<Clock::time_point> empty_texts_;
  std::vector<int> close_codes_;
  std::condition_variable hold_changed_;
  bool hold_next_ = false;
  bool holding_ = false;
  bool released_ = false;
};

}  // namespace websocket_test
