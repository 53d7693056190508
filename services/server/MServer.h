// The local HTTP/WebSocket server: hands out the web application's files and
// echoes WebSocket messages. The process has one, reached through
// StartServer and StopServer; tests make their own on ephemeral ports.
#pragma once

#include <string>
#include <thread>
#include <vector>

#include "services/server/testee_config.h"

class MServer {
 public:
  using server = websocketpp::server<testee_config>;

  // Serves the files of `folder`.
  explicit MServer(std::string folder);
  ~MServer();
  MServer(const MServer&) = delete;
  MServer& operator=(const MServer&) = delete;

  // The process's server, serving the bundle's app folder; made on first
  // use and never freed, so its threads never outlive it.
  static MServer* Get();

  // Listens on `port` of every IPv4 interface (0: a free port) and runs the
  // server on `threads` threads. Returns the port it listens on; 0 when it
  // cannot listen (after the busy-port alert) or cannot be set up.
  int Start(int threads, int port);
  // Stops listening and joins the threads. Always true; a second stop finds
  // nothing to join.
  bool Stop();

 private:
  void on_http(server* s, websocketpp::connection_hdl hdl);
  void on_message(server* s, websocketpp::connection_hdl hdl, server::message_ptr msg);
  void on_tcp_connected(server* s, websocketpp::connection_hdl hdl);
  static void on_socket_init(websocketpp::connection_hdl hdl, boost::asio::ip::tcp::socket& socket);

  static MServer* m_pInstance;
  const std::string m_folder;
  server m_testeeServer;
  bool m_asioReady = false;
  // The server threads (the io service's run loops).
  std::vector<std::thread> m_ts;
};

// Starts the process's server; the port, or 0 when it could not listen.
int StartServer(int threads, int port);
// Stops the process's server; always true.
bool StopServer();
