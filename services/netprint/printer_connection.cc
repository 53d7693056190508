/*
 * Drives a non-blocking IPv4 socket, with each longer wait going through WaitFor, which polls the
 * socket and the wake descriptor together. Connect must have succeeded before SendAll or Receive
 * is called. Those two leave the socket open when they fail, so closing it is up to the caller.
 */
#include "services/netprint/printer_connection.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace client {
namespace NetPrint {

namespace {

// Waits for `events` on `fd`: its returned events, 0 after `timeout_ms`, or
// -1 when woken or the wait failed.
int WaitFor(int fd, short events, int timeout_ms, int wake_fd) {
  pollfd fds[2] = {{fd, events, 0}, {wake_fd, POLLIN, 0}};
  for (;;) {
    const int ready = poll(fds, 2, timeout_ms);
    // A signal starts the wait again with the full timeout.
    if (ready < 0 && errno == EINTR)
      continue;
    // The wake descriptor is tested before the socket, so a stop wins even when the socket is
    // ready as well.
    if (ready < 0 || fds[1].revents != 0)
      return -1;
    // These may include POLLERR or POLLHUP, which poll reports unasked; the send or recv that
    // follows then meets the error.
    return ready == 0 ? 0 : fds[0].revents;
  }
}

int Milliseconds(std::chrono::milliseconds wait) { return static_cast<int>(wait.count()); }

bool ConnectedWithin(int fd, const sockaddr_in& address, int timeout_ms, int wake_fd) {
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0)
    return true;
  // EINPROGRESS is how a non-blocking connect says that it is still under way.
  if (errno != EINPROGRESS)
    return false;
  if (WaitFor(fd, POLLOUT, timeout_ms, wake_fd) <= 0)
    return false;
  // A refused connection also turns writable; its pending error tells.
  int error = 0;
  socklen_t size = sizeof(error);
  return getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
}

}  // namespace

bool PrinterConnection::Connect(const std::string& ip, int port, std::chrono::milliseconds wait) {
  Close();
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  if (inet_pton(AF_INET, ip.c_str(), &address.sin_addr) != 1)
    return false;
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0)
    return false;
  if (!ConnectedWithin(fd, address, Milliseconds(wait), m_wakeFd)) {
    close(fd);
    return false;
  }
  // Stored only on success, so IsOpen is never true for a half-made connection.
  m_fd = fd;
  return true;
}

bool PrinterConnection::PeerAlive() const {
  pollfd fds = {m_fd, POLLIN | POLLRDHUP, 0};
  // A timeout of 0 looks at the present state without waiting.
  if (poll(&fds, 1, 0) < 0)
    return false;
  if (fds.revents & (POLLERR | POLLHUP | POLLRDHUP | POLLNVAL))
    return false;
  if (!(fds.revents & POLLIN))
    return true;
  char byte;
  // Readable means either data or the end of the stream, and only a read tells which: 0 is the
  // end. MSG_PEEK leaves the byte in place for Receive.
  const ssize_t peeked = recv(m_fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
  return peeked > 0 || (peeked < 0 && (errno == EAGAIN || errno == EWOULDBLOCK));
}

PrinterConnection::Sent PrinterConnection::SendAll(const unsigned char* bytes,
                                                   int length,
                                                   std::chrono::milliseconds progress_wait) const {
  int sent = 0;
  while (sent < length) {
    // A send may take only a part: of 1000 bytes it may accept 600, and the next round offers the
    // other 400. Without MSG_NOSIGNAL a broken connection would raise SIGPIPE, which by default
    // ends the process.
    const ssize_t n = send(m_fd, bytes + sent, static_cast<size_t>(length - sent), MSG_NOSIGNAL);
    if (n > 0) {
      sent += static_cast<int>(n);
    } else if (n == 0) {
      return Sent::kAll;
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      const int ready = WaitFor(m_fd, POLLOUT, Milliseconds(progress_wait), m_wakeFd);
      if (ready == 0)
        return Sent::kStalled;
      // Being woken also ends up here as kBroken.
      if (ready < 0)
        return Sent::kBroken;
    } else if (errno != EINTR) {
      return Sent::kBroken;
    }
  }
  return Sent::kAll;
}

int PrinterConnection::Receive(char* buffer, int count, std::chrono::milliseconds wait) const {
  int received = 0;
  while (received < count) {
    // The wait applies to each arrival, not to the whole reply. When 2 of 4 bytes have come and
    // then nothing more, the result is -1, not 2.
    if (WaitFor(m_fd, POLLIN, Milliseconds(wait), m_wakeFd) <= 0)
      return -1;
    const ssize_t n = recv(m_fd, buffer + received, static_cast<size_t>(count - received), 0);
    if (n == 0)
      return received;
    if (n < 0 && errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)
      return -1;
    if (n > 0)
      received += static_cast<int>(n);
  }
  return received;
}

void PrinterConnection::Close() {
  if (m_fd >= 0)
    close(m_fd);
  // Makes a second Close do nothing; otherwise it could close a descriptor that has since been
  // given the same number.
  m_fd = -1;
}

}  // namespace NetPrint
}  // namespace client
