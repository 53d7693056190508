#include "services/websocket/web_socket_factory.h"

#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <future>
#include <iostream>
#include <memory>
#include <utility>

#include "services/js/js_string.h"
#include "services/js/sent_to_main_exe.h"

WebSocketFactory* WebSocketFactory::m_pInstance = nullptr;

namespace {

// The library's byte-order helper caches its answer on first use, without a
// lock, and every endpoint's io thread uses it for each frame: settled at
// start-up, before any thread runs, every later use is a plain read.
[[maybe_unused]] const uint64_t kByteOrderSettled = websocketpp::lib::net::_htonll(0);

}  // namespace

WebSocketFactory::WebSocketFactory(Options options) : m_options(std::move(options)) { initEndPoint(); }

WebSocketFactory::~WebSocketFactory() {
  m_stopping = true;
  for (auto [mutex, cond] : {std::pair{&m_sendMutex, &m_sendCond}, std::pair{&m_recvMutex, &m_recvCond},
                             std::pair{&m_heartMutex, &m_heartCond}}) {
    std::lock_guard<std::mutex> lock(*mutex);
    cond->notify_all();
  }
  // The io thread goes last: a send in flight waits for it.
  for (std::thread* thread : {&m_sendThread, &m_recvThread, &m_heartThread}) {
    if (thread->joinable())
      thread->join();
  }
  m_client.stop_perpetual();
  m_client.stop();
  if (m_runThread.joinable())
    m_runThread.join();
}

// Only connections, disconnections and failures are logged: the other
// channels would write every message text to the standard output.
void WebSocketFactory::initEndPoint() {
  namespace log = websocketpp::log;
  m_client.clear_access_channels(log::alevel::all);
  m_client.set_access_channels(log::alevel::connect | log::alevel::disconnect | log::alevel::fail);
  m_client.clear_error_channels(log::elevel::all);
  m_client.set_error_channels(log::elevel::rerror | log::elevel::fatal);
  m_client.init_asio();
  m_client.start_perpetual();
  m_client.set_message_handler([this](websocketpp::connection_hdl hdl, Client::message_ptr message) {
    on_message(std::move(hdl), std::move(message));
  });
  m_client.set_open_handler([this](websocketpp::connection_hdl hdl) { on_open(std::move(hdl)); });
  m_client.set_close_handler([this](websocketpp::connection_hdl hdl) { on_close(std::move(hdl)); });
  m_client.set_fail_handler([this](websocketpp::connection_hdl hdl) { on_fail(std::move(hdl)); });
  m_client.set_tls_init_handler([this](websocketpp::connection_hdl hdl) { return on_tls_init(std::move(hdl)); });
}

bool WebSocketFactory::CreateWebSocket(std::string url, int browser_id) {
  if (isConnect()) {
    std::lock_guard<std::mutex> lock(m_stateMutex);
    if (!m_hostPort.empty() && url.find(m_hostPort) != std::string::npos)
      return true;
  }
  {
    std::lock_guard<std::mutex> lock(m_stateMutex);
    m_browserId = browser_id;
  }
  ConnectFromeUser(std::move(url));
  if (!m_threadsStarted) {
    StartThreads();
    m_threadsStarted = true;
  }
  return true;
}

bool WebSocketFactory::ConnectFromeUser(std::string url) {
  if (isConnect())
    return true;
  websocketpp::lib::error_code error;
  Client::connection_ptr connection = m_client.get_connection(url, error);
  if (error || !connection || !RequireServerIdentity(connection))
    return false;
  uint64_t number;
  {
    std::lock_guard<std::mutex> lock(m_stateMutex);
    m_hostPort = connection->get_uri()->get_host_port();
    m_hdl = connection->get_handle();
    m_state = State::connecting;
    number = ++m_connection;
  }
  {
    std::lock_guard<std::mutex> lock(m_sendMutex);
    m_sendOwner = number;
  }
  {
    std::lock_guard<std::mutex> lock(m_recvMutex);
    m_recvOwner = number;
  }
  m_client.connect(connection);
  return true;
}

// The TLS context is made before the connection knows its URI, so the name
// the certificate must carry is set here, on the connection's own socket.
bool WebSocketFactory::RequireServerIdentity(const Client::connection_ptr& connection) {
  const std::string host = connection->get_host();
  X509_VERIFY_PARAM* param = SSL_get0_param(connection->get_socket().native_handle());
  if (!param || host.empty())
    return false;
  X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
  return X509_VERIFY_PARAM_set1_ip_asc(param, host.c_str()) == 1 ||
         X509_VERIFY_PARAM_set1_host(param, host.c_str(), host.size()) == 1;
}

void WebSocketFactory::StartThreads() {
  m_runThread = std::thread([this] { m_client.run(); });
  m_recvThread = std::thread([this] { MessageToClientPorc(); });
  m_sendThread = std::thread([this] { MessageToServerPorc(); });
  m_heartThread = std::thread([this] { HeartProc(); });
}

bool WebSocketFactory::IsCurrentLocked(const websocketpp::connection_hdl& hdl) const {
  return !hdl.owner_before(m_hdl) && !m_hdl.owner_before(hdl);
}

uint64_t WebSocketFactory::CurrentConnection(const websocketpp::connection_hdl& hdl, State state) {
  std::lock_guard<std::mutex> lock(m_stateMutex);
  return m_state == state && IsCurrentLocked(hdl) ? m_connection : 0;
}

bool WebSocketFactory::OpenHandle(websocketpp::connection_hdl* hdl) {
  std::lock_guard<std::mutex> lock(m_stateMutex);
  if (m_state != State::open)
    return false;
  *hdl = m_hdl;
  return true;
}

bool WebSocketFactory::isConnect() {
  std::lock_guard<std::mutex> lock(m_stateMutex);
  return m_state == State::connecting || m_state == State::open;
}

bool WebSocketFactory::IsOpen() {
  std::lock_guard<std::mutex> lock(m_stateMutex);
  return m_state == State::open;
}

void WebSocketFactory::DropQueuesOf(uint64_t connection) {
  {
    std::lock_guard<std::mutex> lock(m_recvMutex);
    if (m_recvOwner == connection) {
      m_recvQueue.clear();
      m_recvOwner = 0;
    }
  }
  std::lock_guard<std::mutex> lock(m_sendMutex);
  if (m_sendOwner == connection) {
    m_sendQueue.clear();
    m_sendOwner = 0;
    ++m_sendClears;
  }
}

void WebSocketFactory::OnIoThread(std::function<void()> task) { m_client.get_io_service().post(std::move(task)); }

void WebSocketFactory::PushMessage(std::string text, std::string) {
  std::lock_guard<std::mutex> lock(m_sendMutex);
  m_sendQueue.push_back(std::move(text));
  ++m_sendWakeups;
  m_sendCond.notify_all();
}

void WebSocketFactory::WakeSender() {
  std::lock_guard<std::mutex> lock(m_sendMutex);
  ++m_sendWakeups;
  m_sendCond.notify_all();
}

// While the connection is still connecting the library refuses to send, so
// only an open one is asked; the text goes over the connection that was open
// when it was taken.
bool WebSocketFactory::SendSocketMessage(std::string text) {
  websocketpp::connection_hdl hdl;
  if (!OpenHandle(&hdl))
    return false;
  auto result = std::make_shared<std::promise<bool>>();
  std::future<bool> sent = result->get_future();
  OnIoThread([this, hdl, text = std::move(text), result] {
    websocketpp::lib::error_code error;
    m_client.send(hdl, text, websocketpp::frame::opcode::text, error);
    result->set_value(!error);
  });
  return sent.get();
}

// The state changes here, not when the close's round trip ends, so that a
// connect right after the switch-off starts the new connection; the library
// refuses to close a connection that is not open, which is left to open.
void WebSocketFactory::CloseWebSocket() {
  websocketpp::connection_hdl hdl;
  uint64_t number;
  {
    std::lock_guard<std::mutex> lock(m_stateMutex);
    if (m_state != State::open)
      return;
    m_state = State::closing;
    hdl = m_hdl;
    number = m_connection;
  }
  DropQueuesOf(number);
  OnIoThread([this, hdl] {
    websocketpp::lib::error_code ignored;
    m_client.close(hdl, websocketpp::close::status::blank, "", ignored);
  });
}

bool WebSocketFactory::SendWebMessageToJS(std::string text, std::string, int n) {
  int browser_id;
  {
    std::lock_guard<std::mutex> lock(m_stateMutex);
    browser_id = m_browserId;
  }
  SentToMainExe(WebMessageStatement(text, n), browser_id);
  return true;
}

std::string WebSocketFactory::WebMessageStatement(const std::string& text, int n) {
  return "web_message('','" + client::EscapeJsString(text, '\'') + "'," + std::to_string(n) + ");";
}

// A closing connection's texts no longer reach the page.
void WebSocketFactory::on_message(websocketpp::connection_hdl hdl, Client::message_ptr message) {
  const uint64_t number = CurrentConnection(hdl, State::open);
  std::lock_guard<std::mutex> lock(m_recvMutex);
  if (number == 0 || number != m_recvOwner)
    return;
  m_recvQueue.push_back(message->get_payload());
  m_recvCond.notify_all();
}

void WebSocketFactory::on_open(websocketpp::connection_hdl hdl) {
  {
    std::lock_guard<std::mutex> lock(m_stateMutex);
    if (m_state != State::connecting || !IsCurrentLocked(hdl))
      return;
    m_state = State::open;
  }
  WakeSender();
}

// Texts for a closed connection are lost, and so are server texts not yet
// delivered; the close of a connection already replaced by a newer one
// leaves the newer one's texts alone.
void WebSocketFactory::on_close(websocketpp::connection_hdl hdl) {
  uint64_t number;
  {
    std::lock_guard<std::mutex> lock(m_stateMutex);
    if (!IsCurrentLocked(hdl))
      return;
    m_state = State::closed;
    number = m_connection;
  }
  DropQueuesOf(number);
}

void WebSocketFactory::on_fail(websocketpp::connection_hdl hdl) {
  std::lock_guard<std::mutex> lock(m_stateMutex);
  if (IsCurrentLocked(hdl))
    m_state = State::closed;
}

// Peer verification stays on whatever else fails: a context that cannot
// verify is not used at all.
websocketpp::lib::shared_ptr<boost::asio::ssl::context> WebSocketFactory::on_tls_init(websocketpp::connection_hdl) {
  namespace ssl = boost::asio::ssl;
  auto context = websocketpp::lib::make_shared<ssl::context>(ssl::context::tls_client);
  boost::system::error_code error;
  context->set_verify_mode(ssl::verify_peer, error);
  if (error || SSL_CTX_set_min_proto_version(context->native_handle(), TLS1_2_VERSION) != 1) {
    std::cout << "TLS context without verification refused" << std::endl;
    return nullptr;
  }
  try {
    context->set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 | ssl::context::no_sslv3 |
                         ssl::context::single_dh_use);
    context->set_default_verify_paths();
    if (!m_options.extra_ca_file.empty())
      context->load_verify_file(m_options.extra_ca_file);
  } catch (const std::exception& e) {
    std::cout << e.what() << std::endl;
  }
  return context;
}

void WebSocketFactory::MessageToClientPorc() {
  std::unique_lock<std::mutex> lock(m_recvMutex);
  for (;;) {
    m_recvCond.wait(lock, [this] { return m_stopping || !m_recvQueue.empty(); });
    if (m_stopping)
      return;
    SendWebMessageToJS(m_recvQueue.front(), "", 1);
    m_recvQueue.erase(m_recvQueue.begin());
  }
}

// A failed send leaves its text first in the queue until the next wake-up
// (a new text or the connection opening); the sender never spins.
void WebSocketFactory::MessageToServerPorc() {
  std::unique_lock<std::mutex> lock(m_sendMutex);
  for (;;) {
    m_sendCond.wait(lock, [this] { return m_stopping || (!m_sendQueue.empty() && IsOpen()); });
    if (m_stopping)
      return;
    const std::string text = m_sendQueue.front();
    const uint64_t wakeups = m_sendWakeups, clears = m_sendClears;
    lock.unlock();
    const bool sent = SendSocketMessage(text);
    lock.lock();
    if (sent) {
      if (clears == m_sendClears && !m_sendQueue.empty())
        m_sendQueue.erase(m_sendQueue.begin());
      continue;
    }
    m_sendCond.wait(lock, [&] { return m_stopping || m_sendWakeups != wakeups; });
  }
}

void WebSocketFactory::HeartProc() {
  std::unique_lock<std::mutex> lock(m_heartMutex);
  while (!m_stopping) {
    websocketpp::connection_hdl hdl;
    if (OpenHandle(&hdl)) {
      OnIoThread([this, hdl] {
        websocketpp::lib::error_code ignored;
        m_client.send(hdl, "", websocketpp::frame::opcode::text, ignored);
      });
    }
    m_heartCond.wait_for(lock, m_options.heartbeat, [this] { return m_stopping.load(); });
  }
}
