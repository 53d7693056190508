#include "services/server/MServer.h"

#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <functional>
#include <mutex>

#include "platform/desktop/alert.h"
#include "services/server/file_response.h"
#include "services/server/served_file.h"
#include "shell/resource_util.h"

namespace {

void PrintException(const std::string& text) {
  const std::string line = "exception: " + text + "\n";
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
}

void ShowPortBusyAlert() {
  platform::desktop::Alert alert;
  alert.setMessageText("提示");
  alert.addButtonWithTitle("确定");
  alert.setInformativeText("端口被占用，请检查后重新打开");
  alert.runModal();
}

// The bundle's app folder; none, said once, when the resource folder cannot
// be found: a folder guessed elsewhere would serve whatever lies there.
std::optional<std::string> AppFolder() {
  std::string resources;
  if (!client::GetResourceDir(resources)) {
    std::fputs("The resource folder cannot be found: the local server serves no files.\n", stderr);
    return std::nullopt;
  }
  return resources + "/app";
}

// An answer without a body. The server ends every connection after one
// answer, and says so.
void AnswerStatus(const MServer::server::connection_ptr& connection, websocketpp::http::status_code::value status) {
  connection->replace_header("Connection", "close");
  connection->set_status(status);
}

// sendfile has no MSG_NOSIGNAL: a reader that goes mid-answer would raise
// SIGPIPE, which ends a process that has not chosen to ignore it. Blocked on
// the server's own threads it stays pending there and the write fails with
// EPIPE instead.
void RunBlockingBrokenPipes(MServer::server& endpoint) {
  sigset_t broken_pipe;
  sigemptyset(&broken_pipe);
  sigaddset(&broken_pipe, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &broken_pipe, nullptr);
  endpoint.run();
}

}  // namespace

MServer* MServer::m_pInstance = nullptr;

MServer::MServer(std::optional<std::string> folder, ServerSettings settings)
    : m_folder(std::move(folder)), m_settings(settings) {}

MServer::~MServer() {
  if (!m_ts.empty())
    Stop();
}

MServer* MServer::Get() {
  static std::once_flag created;
  std::call_once(created, [] { m_pInstance = new MServer(AppFolder()); });
  return m_pInstance;
}

void MServer::SetUp(server& endpoint) {
  using std::placeholders::_1;
  using std::placeholders::_2;
  endpoint.clear_access_channels(websocketpp::log::alevel::all);
  endpoint.clear_error_channels(websocketpp::log::elevel::all);
  endpoint.init_asio();
  endpoint.set_reuse_addr(true);
  endpoint.set_open_handshake_timeout(m_settings.m_openHandshakeTimeout);
  endpoint.set_message_handler(std::bind(&MServer::on_message, this, &endpoint, _1, _2));
  // The library's socket set-up runs before the socket is accepted, when no
  // option can be set yet: the socket is set up once it is connected.
  endpoint.set_tcp_pre_init_handler(std::bind(&MServer::on_tcp_connected, this, &endpoint, _1));
  endpoint.set_http_handler(std::bind(&MServer::on_http, this, &endpoint, _1));
  endpoint.start_perpetual();
}

int MServer::Start(int threads, int port) {
  try {
    SetUp(m_testeeServer);
    m_asioReady = true;
    // Connections are accepted here and handed to the threads' endpoints in
    // turn; the library hands over its acceptor before binding it.
    m_testeeServer.set_tcp_pre_bind_handler([this](acceptor_ptr acceptor) {
      m_acceptor = std::move(acceptor);
      return websocketpp::lib::error_code();
    });

    websocketpp::lib::error_code listen_error;
    m_testeeServer.listen(boost::asio::ip::tcp::v4(), static_cast<uint16_t>(port), listen_error);
    if (listen_error) {
      ShowPortBusyAlert();
      return 0;
    }
    boost::system::error_code endpoint_error;
    const int listening_port = m_testeeServer.get_local_endpoint(endpoint_error).port();
    if (endpoint_error)
      throw boost::system::system_error(endpoint_error);
    for (int i = 1; i < threads; ++i) {
      auto worker = std::make_unique<server>();
      SetUp(*worker);
      m_workers.push_back(std::move(worker));
    }
    Accept(*m_acceptor);
    m_ts.emplace_back([this] { RunBlockingBrokenPipes(m_testeeServer); });
    for (const std::unique_ptr<server>& worker : m_workers)
      m_ts.emplace_back([endpoint = worker.get()] { RunBlockingBrokenPipes(*endpoint); });
    return listening_port;
  } catch (const std::exception& error) {
    PrintException(error.what());
    return port;
  }
}

bool MServer::Stop() {
  // The acceptor is not safe to close while a server thread accepts on it,
  // so the threads end first; connections that arrive meanwhile are refused
  // with the close.
  if (m_asioReady)
    m_testeeServer.stop();
  for (const std::unique_ptr<server>& worker : m_workers)
    worker->stop();
  for (std::thread& thread : m_ts)
    thread.join();
  m_ts.clear();
  websocketpp::lib::error_code error;
  m_testeeServer.stop_listening(error);
  if (error)
    PrintException(error.message());
  if (m_asioReady)
    m_testeeServer.stop_perpetual();
  for (const std::unique_ptr<server>& worker : m_workers)
    worker->stop_perpetual();
  return true;
}

// Runs on the listening endpoint's thread. With workers, that thread only
// accepts: threads waiting on one listening socket would all be woken for
// every connection.
void MServer::Accept(boost::asio::ip::tcp::acceptor& acceptor) {
  server& endpoint = m_workers.empty() ? m_testeeServer : *m_workers[m_nextWorker];
  acceptor.async_accept(endpoint.get_io_service(), [this, &endpoint, &acceptor](const boost::system::error_code& error,
                                                                                boost::asio::ip::tcp::socket socket) {
    if (error == boost::asio::error::operation_aborted || !acceptor.is_open())
      return;
    if (!error) {
      boost::asio::post(endpoint.get_io_service(),
                        [&endpoint, socket = std::move(socket)]() mutable { Serve(endpoint, std::move(socket)); });
      if (!m_workers.empty())
        m_nextWorker = (m_nextWorker + 1) % m_workers.size();
    }
    Accept(acceptor);
  });
}

// Runs on the thread of the endpoint that serves the connection.
void MServer::Serve(server& endpoint, boost::asio::ip::tcp::socket socket) {
  server::connection_ptr connection = endpoint.get_connection();
  if (!connection)
    return;
  connection->get_raw_socket() = std::move(socket);
  connection->start();
}

void MServer::on_http(server* s, websocketpp::connection_hdl hdl) {
  try {
    server::connection_ptr connection = s->get_con_from_hdl(hdl);
    const websocketpp::http::parser::request& request = connection->get_request();
    const std::string& method = request.get_method();
    if (method == "POST")
      return AnswerStatus(connection, websocketpp::http::status_code::found);
    if (method != "GET") {
      // The library gives its own status to an unanswered request.
      connection->replace_header("Connection", "close");
      return;
    }
    const std::string& target = request.get_uri();
    std::optional<ServedFile> file = m_folder ? OpenServedFile(*m_folder, target) : std::nullopt;
    if (!file)
      return AnswerStatus(connection, websocketpp::http::status_code::not_found);
    SendFileResponse(std::move(connection), std::move(*file), ContentTypeForTarget(target));
  } catch (const std::exception& error) {
    PrintException(error.what());
  }
}

void MServer::on_message(server* s, websocketpp::connection_hdl hdl, server::message_ptr msg) {
  websocketpp::lib::error_code error;
  server::connection_ptr connection = s->get_con_from_hdl(hdl, error);
  if (!error && connection->get_buffered_amount() + msg->get_payload().size() > m_settings.m_maxPendingSend) {
    // A peer that sends but does not read would otherwise have its echoes
    // kept without end; what it held goes with the connection.
    connection->close(websocketpp::close::status::policy_violation, "", error);
    return;
  }
  if (!error)
    error = connection->send(msg->get_payload(), msg->get_opcode());
  if (error)
    PrintException(error.message());
}

void MServer::on_tcp_connected(server* s, websocketpp::connection_hdl hdl) {
  try {
    on_socket_init(hdl, s->get_con_from_hdl(hdl)->get_socket());
  } catch (const std::exception& error) {
    PrintException(error.what());
  }
}

void MServer::on_socket_init(websocketpp::connection_hdl, boost::asio::ip::tcp::socket& socket) {
  boost::system::error_code error;
  socket.set_option(boost::asio::ip::tcp::no_delay(true), error);
  if (error)
    PrintException(error.message());
}

int StartServer(int threads, int port) { return MServer::Get()->Start(threads, port); }

bool StopServer() { return MServer::Get()->Stop(); }
