// The local HTTP/WebSocket server: hands out the web application's files and
// echoes WebSocket messages. The process has one, reached through
// StartServer and StopServer; tests make their own on ephemeral ports.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "services/server/testee_config.h"

struct ServerSettings {
  // What one WebSocket connection may have waiting to be sent before it is
  // closed (1008) as a peer that does not read.
  size_t m_maxPendingSend = 4 << 20;
  // How long a connection may take to send its request, in milliseconds
  // (the library's own default); an answer once begun is not timed.
  long m_openHandshakeTimeout = 5000;
};

class MServer {
 public:
  using server = websocketpp::server<testee_config>;

  // Serves the files of `folder`; none: serves nothing.
  explicit MServer(std::optional<std::string> folder, ServerSettings settings = ServerSettings());
  ~MServer();
  MServer(const MServer&) = delete;
  MServer& operator=(const MServer&) = delete;

  // The process's server, serving the bundle's app folder; made on first
  // use and never freed, so its threads never outlive it.
  static MServer* Get();

  // Listens on `port` of every IPv4 interface (0: a free port) and runs the
  // server on `threads` threads. Returns the port it listens on; 0 when it
  // cannot listen (after the busy-port alert). Any other set-up error is
  // printed and `port` is returned all the same.
  int Start(int threads, int port);
  // Stops listening and joins the threads. Always true; a second stop finds
  // nothing to join.
  bool Stop();

 private:
  using acceptor_ptr = std::shared_ptr<boost::asio::ip::tcp::acceptor>;

  void SetUp(server& endpoint);
  void Accept(boost::asio::ip::tcp::acceptor& acceptor);
  static void Serve(server& endpoint, boost::asio::ip::tcp::socket socket);
  void on_http(server* s, websocketpp::connection_hdl hdl);
  void on_message(server* s, websocketpp::connection_hdl hdl, server::message_ptr msg);
  void on_tcp_connected(server* s, websocketpp::connection_hdl hdl);
  static void on_socket_init(websocketpp::connection_hdl hdl, boost::asio::ip::tcp::socket& socket);

  static MServer* m_pInstance;
  const std::optional<std::string> m_folder;
  const ServerSettings m_settings;
  // One endpoint for each further thread, each with an io service of its
  // own: threads sharing one io service spend their time waking each other.
  // Declared first so that they outlive the listening endpoint, whose
  // pending accept holds a socket of one of theirs.
  std::vector<std::unique_ptr<server>> m_workers;
  // The endpoint that listens, run by the first thread; it serves the
  // connections itself only when it has no workers.
  server m_testeeServer;
  acceptor_ptr m_acceptor;
  // The worker the next connection goes to; used on the accepting thread only.
  size_t m_nextWorker = 0;
  bool m_asioReady = false;
  // The server threads (the io services' run loops).
  std::vector<std::thread> m_ts;
};

// Starts the process's server; the port, or 0 when it could not listen.
int StartServer(int threads, int port);
// Stops the process's server; always true.
bool StopServer();
