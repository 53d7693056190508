/*
 * Runs a TLS WebSocket server on a thread of its own and records what its clients do. The handlers
 * write the records on that thread under mutex_, and the test's thread reads copies of them
 * through the getters under the same lock. Texts to clients are posted to the io thread, while a
 * held handshake blocks that thread in HoldIfAsked until the test releases it. The handlers are
 * all in place before the thread starts.
 */
#include "tests/services/websocket/tls_test_server.h"

#include <stdexcept>

namespace websocket_test {

TlsTestServer::TlsTestServer(const KeyPair& identity) {
  server_.clear_access_channels(websocketpp::log::alevel::all);
  server_.clear_error_channels(websocketpp::log::elevel::all);
  server_.init_asio();
  server_.set_reuse_addr(true);
  // Runs for each connection, long after the constructor's argument may be gone, so `identity` is
  // captured by value.
  server_.set_tls_init_handler([identity](websocketpp::connection_hdl) {
    namespace ssl = boost::asio::ssl;
    auto context = std::make_shared<ssl::context>(ssl::context::tls_server);
    context->use_certificate_chain_file(identity.certificate_file);
    context->use_private_key_file(identity.key_file, ssl::context::pem);
    return context;
  });
  // Called on the server's one io thread after the TCP accept, before the
  // TLS handshake: the whole server waits, and so does its client.
  server_.set_tcp_pre_init_handler([this](websocketpp::connection_hdl) { HoldIfAsked(); });
  server_.set_open_handler([this](websocketpp::connection_hdl hdl) {
    std::lock_guard<std::mutex> lock(mutex_);
    ++opens_;
    open_.insert(hdl);
  });
  server_.set_fail_handler([this](websocketpp::connection_hdl) {
    std::lock_guard<std::mutex> lock(mutex_);
    ++failures_;
  });
  server_.set_close_handler([this](websocketpp::connection_hdl hdl) {
    // This is the code from the client's close frame; a frame without one is reported as
    // no_status.
    const int code = server_.get_con_from_hdl(hdl)->get_remote_close_code();
    std::lock_guard<std::mutex> lock(mutex_);
    open_.erase(hdl);
    close_codes_.push_back(code);
  });
  server_.set_message_handler([this](websocketpp::connection_hdl, Server::message_ptr message) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (message->get_payload().empty())
      empty_texts_.push_back(Clock::now());
    else
      texts_.push_back(message->get_payload());
  });
  // Port 0 lets the system pick a free port, which can be read back only after listening.
  server_.listen(boost::asio::ip::tcp::endpoint(boost::asio::ip::address_v4::loopback(), 0));
  boost::system::error_code error;
  port_ = server_.get_local_endpoint(error).port();
  if (error)
    throw std::runtime_error("test server: no port");
  // An accept must be pending before run() starts, because run() returns as soon as there is no
  // work.
  server_.start_accept();
  thread_ = std::thread([this] { server_.run(); });
}

// The order matters. The io thread may be waiting in HoldIfAsked and would not notice the stop
// until released, and it must be joined before the members its handlers use are destroyed.
TlsTestServer::~TlsTestServer() {
  ReleaseHandshake();
  server_.stop();
  thread_.join();
}

std::string TlsTestServer::Url(const std::string& host) const {
  return "wss://" + host + ":" + std::to_string(port_) + "/";
}

int TlsTestServer::Opens() {
  std::lock_guard<std::mutex> lock(mutex_);
  return opens_;
}

int TlsTestServer::Failures() {
  std::lock_guard<std::mutex> lock(mutex_);
  return failures_;
}

std::vector<std::string> TlsTestServer::Texts() {
  std::lock_guard<std::mutex> lock(mutex_);
  return texts_;
}

std::vector<TlsTestServer::Clock::time_point> TlsTestServer::EmptyTexts() {
  std::lock_guard<std::mutex> lock(mutex_);
  return empty_texts_;
}

std::vector<int> TlsTestServer::CloseCodes() {
  std::lock_guard<std::mutex> lock(mutex_);
  return close_codes_;
}

// Returns before anything is sent. The text goes to the connections open when the posted task
// runs, so a test must first wait for its client to open. An error on one connection does not keep
// the text from the others.
void TlsTestServer::SendToClients(const std::string& text) {
  server_.get_io_service().post([this, text] {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& hdl : open_) {
      websocketpp::lib::error_code ignored;
      server_.send(hdl, text, websocketpp::frame::opcode::text, ignored);
    }
  });
}

// Call this before the client connects. Clearing released_ matters: left true by an earlier
// release, it would let the new hold end at once.
void TlsTestServer::HoldNextHandshake() {
  std::lock_guard<std::mutex> lock(mutex_);
  hold_next_ = true;
  released_ = false;
}

bool TlsTestServer::WaitForHeldHandshake() {
  std::unique_lock<std::mutex> lock(mutex_);
  return hold_changed_.wait_for(lock, std::chrono::seconds(10), [this] { return holding_; });
}

// With nothing held this has no lasting effect, as the next HoldNextHandshake clears the flag
// again.
void TlsTestServer::ReleaseHandshake() {
  std::lock_guard<std::mutex> lock(mutex_);
  released_ = true;
  hold_changed_.notify_all();
}

// Takes the request once, so later connections pass freely. Waiting gives up the mutex, which lets
// the test see holding_ and set released_. After ten seconds without a release the handshake goes
// on anyway.
void TlsTestServer::HoldIfAsked() {
  std::unique_lock<std::mutex> lock(mutex_);
  if (!hold_next_)
    return;
  hold_next_ = false;
  holding_ = true;
  hold_changed_.notify_all();
  hold_changed_.wait_for(lock, std::chrono::seconds(10), [this] { return released_; });
  holding_ = false;
}

}  // namespace websocket_test
