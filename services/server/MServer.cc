#include "services/server/MServer.h"

#include <cstdio>
#include <functional>
#include <mutex>

#include "platform/desktop/alert.h"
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

std::string AppFolder() {
  std::string resources;
  client::GetResourceDir(resources);
  return resources + "/app";
}

}  // namespace

MServer* MServer::m_pInstance = nullptr;

MServer::MServer(std::string folder) : m_folder(std::move(folder)) {}

MServer::~MServer() {
  if (!m_ts.empty())
    Stop();
}

MServer* MServer::Get() {
  static std::once_flag created;
  std::call_once(created, [] { m_pInstance = new MServer(AppFolder()); });
  return m_pInstance;
}

int MServer::Start(int threads, int port) {
  using std::placeholders::_1;
  using std::placeholders::_2;
  try {
    m_testeeServer.clear_access_channels(websocketpp::log::alevel::all);
    m_testeeServer.clear_error_channels(websocketpp::log::elevel::all);
    m_testeeServer.init_asio();
    m_asioReady = true;
    m_testeeServer.set_reuse_addr(true);
    m_testeeServer.set_message_handler(std::bind(&MServer::on_message, this, &m_testeeServer, _1, _2));
    // The library's socket set-up runs before the socket is accepted, when no
    // option can be set yet: the socket is set up once it is connected.
    m_testeeServer.set_tcp_pre_init_handler(std::bind(&MServer::on_tcp_connected, this, &m_testeeServer, _1));
    m_testeeServer.set_http_handler(std::bind(&MServer::on_http, this, &m_testeeServer, _1));
    m_testeeServer.start_perpetual();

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
    m_testeeServer.start_accept();
    for (int i = 0; i < threads; ++i)
      m_ts.emplace_back([this] { m_testeeServer.run(); });
    return listening_port;
  } catch (const std::exception& error) {
    PrintException(error.what());
    Stop();
    return 0;
  }
}

bool MServer::Stop() {
  // The acceptor is not safe to close while a server thread accepts on it,
  // so the threads end first; connections that arrive meanwhile are refused
  // with the close.
  if (m_asioReady)
    m_testeeServer.stop();
  for (std::thread& thread : m_ts)
    thread.join();
  m_ts.clear();
  websocketpp::lib::error_code error;
  m_testeeServer.stop_listening(error);
  if (error)
    PrintException(error.message());
  if (m_asioReady)
    m_testeeServer.stop_perpetual();
  return true;
}

void MServer::on_http(server* s, websocketpp::connection_hdl hdl) {
  try {
    server::connection_ptr connection = s->get_con_from_hdl(hdl);
    const websocketpp::http::parser::request request = connection->get_request();
    if (request.get_method() == "POST") {
      connection->set_status(websocketpp::http::status_code::found);
      return;
    }
    if (request.get_method() != "GET")
      return;
    const std::string& target = request.get_uri();
    const std::optional<std::string> path = ResolveServedFile(m_folder, target);
    std::optional<std::string> body = path ? ReadServedFile(*path) : std::nullopt;
    if (!body) {
      connection->set_status(websocketpp::http::status_code::not_found);
      return;
    }
    connection->set_body(std::move(*body));
    const std::string content_type = ContentTypeForTarget(target);
    if (!content_type.empty())
      connection->replace_header("Content-Type", content_type);
    connection->set_status(websocketpp::http::status_code::ok);
  } catch (const std::exception& error) {
    PrintException(error.what());
  }
}

void MServer::on_message(server* s, websocketpp::connection_hdl hdl, server::message_ptr msg) {
  websocketpp::lib::error_code error;
  s->send(hdl, msg->get_payload(), msg->get_opcode(), error);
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
