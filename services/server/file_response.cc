/*
 * Answers a request with an open file by writing to the connection's raw socket rather than
 * through the library's own response path. SendFileResponse defers that path, then a shared
 * FileResponse formats the head once and pumps: the head first, then the file, until the socket
 * would block. It then waits on the connection's strand and pumps again from the stored offsets.
 * The pending wait holds a shared pointer to the object, which keeps it and its open file alive
 * between rounds.
 */
#include "services/server/file_response.h"

#include <sys/sendfile.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <memory>

namespace {

// Large enough for the status line and every header this server sends.
constexpr size_t kHeadCapacity = 256;
// One sendfile call's share, so a large file does not hold the thread.
constexpr size_t kChunk = 1 << 20;

class FileResponse : public std::enable_shared_from_this<FileResponse> {
 public:
  FileResponse(server_connection_ptr connection, ServedFile file, const std::string& content_type)
      : m_connection(std::move(connection)), m_file(std::move(file)) {
    const bool typed = !content_type.empty();
    const int size = std::snprintf(m_head, sizeof(m_head),
                                   "HTTP/1.1 200 OK\r\nContent-Length: %jd\r\n%s%s%sConnection: close\r\n\r\n",
                                   static_cast<intmax_t>(m_file.size()), typed ? "Content-Type: " : "",
                                   content_type.c_str(), typed ? "\r\n" : "");
    // snprintf returns the length it wanted, so the count is capped at 255, what the 256-byte
    // buffer holds before its NUL; an error gives an empty head.
    m_headSize = size > 0 ? std::min(static_cast<size_t>(size), sizeof(m_head) - 1) : 0;
  }

  void Pump() {
    boost::asio::ip::tcp::socket& socket = m_connection->get_raw_socket();
    boost::system::error_code error;
    // send and sendfile below use the descriptor directly, so it must itself be non-blocking: a
    // full socket buffer then yields EAGAIN instead of holding the thread.
    socket.native_non_blocking(true, error);
    if (error)
      return End();
    const int fd = socket.native_handle();
    while (m_headSent < m_headSize) {
      // MSG_MORE lets the head share a packet with the first file bytes; with an empty file
      // nothing follows, and the flag would only delay the head. MSG_NOSIGNAL turns a vanished
      // peer into an error instead of a SIGPIPE.
      const int more = m_file.size() > 0 ? MSG_MORE : 0;
      const ssize_t sent = send(fd, m_head + m_headSent, m_headSize - m_headSent, MSG_NOSIGNAL | more);
      if (sent < 0 && errno == EINTR)
        continue;
      if (sent < 0)
        return errno == EAGAIN ? WaitUntilWritable() : End();
      m_headSent += static_cast<size_t>(sent);
    }
    while (m_offset < m_file.size()) {
      const size_t left = static_cast<size_t>(m_file.size() - m_offset);
      // sendfile advances m_offset itself, so a partial or interrupted call resumes at the right
      // byte. A file of 2.5 MiB takes at least three calls.
      const ssize_t sent = sendfile(fd, m_file.fd(), &m_offset, std::min(left, kChunk));
      if (sent < 0 && errno == EINTR)
        continue;
      if (sent < 0 && errno == EAGAIN)
        return WaitUntilWritable();
      // A file cut short meanwhile cannot fill the length already promised:
      // the closed connection tells the client so.
      if (sent <= 0)
        return End();
    }
    End();
  }

 private:
  void WaitUntilWritable() {
    std::shared_ptr<FileResponse> self = shared_from_this();
    m_connection->get_raw_socket().async_wait(
        boost::asio::ip::tcp::socket::wait_write,
        m_connection->get_strand()->wrap([self](const boost::system::error_code& error) {
          if (error)
            return self->End();
          self->Pump();
        }));
  }

  void End() { m_connection->terminate(websocketpp::error::make_error_code(websocketpp::error::http_connection_ended)); }

  server_connection_ptr m_connection;
  ServedFile m_file;
  char m_head[kHeadCapacity];
  size_t m_headSize = 0;
  size_t m_headSent = 0;
  off_t m_offset = 0;
};

}  // namespace

void SendFileResponse(server_connection_ptr connection, ServedFile file, const std::string& content_type) {
  // Must come before Pump, which can send a small file and terminate the connection before it
  // returns.
  connection->defer_http_response();
  std::make_shared<FileResponse>(std::move(connection), std::move(file), content_type)->Pump();
}
