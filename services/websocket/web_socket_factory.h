// The process's one secure WebSocket connection, to a server the page names:
// texts queued for the server go out once it is open, the server's texts go
// to the page as web_message calls, and an empty text frame goes out every
// heartbeat while it is open. Nothing reconnects by itself.
//
// Threads: the endpoint's io thread runs every call on the connection (so
// the connection is only ever touched from there); a delivery thread, a
// sender thread and a heartbeat thread. Requests come from the UI thread.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <websocketpp/client.hpp>
#include <websocketpp/config/asio_client.hpp>

struct WebSocketOptions {
  std::chrono::milliseconds heartbeat = std::chrono::seconds(1);
  // Trusted besides the system's certificate authorities (PEM); tests only.
  std::string extra_ca_file;
};

class WebSocketFactory {
 public:
  using Client = websocketpp::client<websocketpp::config::asio_tls_client>;
  using Options = WebSocketOptions;

  // The process's client: made on the UI thread by the first request that
  // connects, closes or sends; deleted only once the application has shut
  // down, so that its threads end before the process's static objects.
  static WebSocketFactory* m_pInstance;

  explicit WebSocketFactory(Options options = Options());
  // Stops and joins the threads.
  virtual ~WebSocketFactory();
  WebSocketFactory(const WebSocketFactory&) = delete;
  WebSocketFactory& operator=(const WebSocketFactory&) = delete;

  // The three operations that page requests reach are virtual, so that the
  // requests can be driven without a server.
  // UI thread. Connects to `url` for the browser `browser_id`, unless a
  // connection whose host (and port, unless it is the default one) appears
  // in `url` is connecting or open; starts the threads the first time.
  virtual bool CreateWebSocket(std::string url, int browser_id);
  // UI thread. False when `url` cannot be used; true when a connection is
  // connecting or open, or was started.
  bool ConnectFromeUser(std::string url);
  // The current connection is connecting or open.
  bool isConnect();
  virtual void PushMessage(std::string text, std::string);
  // The sender's send: true when the text went out as one text frame.
  bool SendSocketMessage(std::string text);
  // UI thread. An open connection is closing from now on, and the texts
  // queued for it are dropped; a connection still connecting goes on to
  // open, and with none nothing changes.
  virtual void CloseWebSocket();
  bool SendWebMessageToJS(std::string text, std::string, int n);
  // The statement that hands the page a text of the server.
  static std::string WebMessageStatement(const std::string& text, int n);

 private:
  enum class State { none, connecting, open, closing, closed };

  void initEndPoint();
  bool RequireServerIdentity(const Client::connection_ptr& connection);
  void StartThreads();
  // Under m_stateMutex: `hdl` refers to the current connection.
  bool IsCurrentLocked(const websocketpp::connection_hdl& hdl) const;
  // The number of the current connection when `hdl` refers to it and it is
  // in `state`; 0 otherwise.
  uint64_t CurrentConnection(const websocketpp::connection_hdl& hdl, State state);
  // The current connection's handle, when it is open.
  bool OpenHandle(websocketpp::connection_hdl* hdl);
  bool IsOpen();
  // Drops the texts both ways that belong to the connection `connection`;
  // the texts queued after that wait for the next connection.
  void DropQueuesOf(uint64_t connection);
  void OnIoThread(std::function<void()> task);
  void WakeSender();

  void on_message(websocketpp::connection_hdl hdl, Client::message_ptr message);
  void on_open(websocketpp::connection_hdl hdl);
  void on_close(websocketpp::connection_hdl hdl);
  void on_fail(websocketpp::connection_hdl hdl);
  websocketpp::lib::shared_ptr<boost::asio::ssl::context> on_tls_init(websocketpp::connection_hdl hdl);

  void MessageToClientPorc();
  void MessageToServerPorc();
  void HeartProc();

  std::string m_hostPort;
  int m_browserId = 0;
  std::mutex m_sendMutex;
  std::condition_variable m_sendCond;
  std::mutex m_recvMutex;
  std::condition_variable m_recvCond;
  Client m_client;
  websocketpp::connection_hdl m_hdl;
  std::thread m_runThread, m_sendThread, m_recvThread, m_heartThread;
  std::vector<std::string> m_sendQueue;
  std::vector<std::string> m_recvQueue;

  const Options m_options;
  // Guards m_hostPort, m_browserId, m_hdl, m_state and m_connection.
  std::mutex m_stateMutex;
  State m_state = State::none;
  uint64_t m_connection = 0;  // the number of m_hdl's connection; 0: none yet
  // The connection the queued texts belong to (0: none), the latest one
  // started until it ends: its end drops them, and only its server texts
  // reach the page. Texts queued while none is there wait for the next one.
  uint64_t m_sendOwner = 0;    // under m_sendMutex
  uint64_t m_recvOwner = 0;    // under m_recvMutex
  uint64_t m_sendWakeups = 0;  // under m_sendMutex
  uint64_t m_sendClears = 0;   // under m_sendMutex
  std::mutex m_heartMutex;
  std::condition_variable m_heartCond;
  std::atomic<bool> m_stopping{false};
  bool m_threadsStarted = false;  // UI thread
};
