/*
 * One thread polls the listening socket, takes one connection at a time and appends what it reads
 * to that connection's record; Answer then sends the probe and job replies and decides whether to
 * close. The test's thread reads the records through Connections and WaitFor and lets a held
 * status byte go with ReleaseStatus. m_mutex guards the records and m_held, and m_changed tells
 * waiters of a change. A byte in the m_wake pipe ends both polling loops before the destructor
 * closes the sockets.
 */
#include "tests/services/print/fake_net_printer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fcntl.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace test_support {

namespace {

const char kProbe[] = "\x10\x04\x01";

// Returns the bound socket, which the caller must close, and writes the port back: 0 goes in, the
// number the system picked comes out. A backlog of 0 skips listen, so connections to the bound
// port are refused.
int Listen(const std::string& address, int* port, int backlog, int receive_buffer = 0) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int yes = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
  // Accepted connections take it over.
  if (receive_buffer > 0)
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof(receive_buffer));
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(*port));
  inet_pton(AF_INET, address.c_str(), &addr.sin_addr);
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 || (backlog > 0 && listen(fd, backlog) != 0))
    throw std::runtime_error("cannot listen on " + address + ": " + std::strerror(errno));
  socklen_t size = sizeof(addr);
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &size);
  *port = ntohs(addr.sin_port);
  return fd;
}

}  // namespace

FakeNetPrinter::FakeNetPrinter(const std::string& address, Behaviour behaviour, int port)
    : m_behaviour(std::move(behaviour)), m_port(port) {
  m_listener = Listen(address, &m_port, 8, m_behaviour.stall_after ? 4096 : 0);
  if (pipe2(m_wake, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe");
  // Started last, since Serve polls the listener and the pipe right away.
  m_thread = std::thread(&FakeNetPrinter::Serve, this);
}

// The wake byte is never read, so the pipe stays readable and stops ServeConnection first and then
// Serve. The descriptors are closed after the join, when the thread no longer uses them.
FakeNetPrinter::~FakeNetPrinter() {
  (void)!write(m_wake[1], "x", 1);
  m_thread.join();
  for (int fd : m_stalled)
    close(fd);
  close(m_listener);
  close(m_wake[0]);
  close(m_wake[1]);
}

std::vector<FakeNetPrinter::Connection> FakeNetPrinter::Connections() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_connections;
}

// `done` runs with m_mutex held, so it must not call Connections. False after ten seconds without
// success.
bool FakeNetPrinter::WaitFor(const std::function<bool(const std::vector<Connection>&)>& done) {
  std::unique_lock<std::mutex> lock(m_mutex);
  return m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return done(m_connections); });
}

void FakeNetPrinter::ReleaseStatus() {
  std::unique_lock<std::mutex> lock(m_mutex);
  m_changed.wait_for(lock, std::chrono::seconds(10), [this] { return m_held >= 0; });
  if (m_held >= 0)
    send(m_held, &*m_behaviour.status, 1, MSG_NOSIGNAL);
  // Cleared so that a second call waits for the next connection's probe.
  m_held = -1;
}

// One connection at a time, as a printer does.
void FakeNetPrinter::Serve() {
  for (;;) {
    pollfd fds[2] = {{m_listener, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
    if (poll(fds, 2, -1) < 0 || fds[1].revents)
      return;
    const int fd = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd >= 0)
      ServeConnection(fd);
  }
}

void FakeNetPrinter::ServeConnection(int fd) {
  size_t index;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    index = m_connections.size();
    m_connections.emplace_back();
    m_changed.notify_all();
  }
  size_t replies_sent = 0;
  bool open = true;
  while (open) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
    if (poll(fds, 2, -1) < 0 || fds[1].revents)
      break;
    char buffer[65536];
    const ssize_t n = recv(fd, buffer, sizeof(buffer), 0);
    std::lock_guard<std::mutex> lock(m_mutex);
    if (n <= 0) {
      open = false;
    } else {
      // TCP may split the probe or join it to job data; the old length lets Answer reply just
      // once, when the third byte arrives.
      const size_t previous = m_connections[index].bytes.size();
      m_connections[index].bytes.append(buffer, static_cast<size_t>(n));
      open = Answer(fd, index, previous, replies_sent);
      const size_t job_bytes = m_connections[index].bytes.size() - 3;
      if (open && index == 0 && m_behaviour.stall_after && job_bytes >= m_behaviour.stall_after) {
        // The socket stays open and `ended` stays false, while Serve goes on to the next
        // connection.
        m_stalled.push_back(fd);
        m_changed.notify_all();
        return;
      }
    }
    m_changed.notify_all();
  }
  std::lock_guard<std::mutex> lock(m_mutex);
  // Closed under the lock, so ReleaseStatus cannot send to a closed descriptor.
  close(fd);
  if (m_held == fd)
    m_held = -1;
  m_connections[index].ended = true;
  m_changed.notify_all();
}

// Under the lock, after bytes came in beyond `previous`: false when the
// connection is to be closed.
bool FakeNetPrinter::Answer(int fd, size_t index, size_t previous, size_t& replies_sent) {
  const std::string& bytes = m_connections[index].bytes;
  const bool probed = bytes.compare(0, 3, kProbe) == 0;
  if (probed && previous < 3 && bytes.size() >= 3 && m_behaviour.status) {
    if (m_behaviour.hold_status)
      m_held = fd;
    else
      send(fd, &*m_behaviour.status, 1, MSG_NOSIGNAL);
  }
  const size_t job_bytes = probed ? bytes.size() - 3 : bytes.size();
  if (m_behaviour.reply_every) {
    // The count carries over between reads: with reply_every 4, 3 bytes send nothing and 9 bytes
    // in all make two replies.
    for (; replies_sent < job_bytes / m_behaviour.reply_every; ++replies_sent)
      send(fd, m_behaviour.reply.data(), m_behaviour.reply.size(), MSG_NOSIGNAL);
  }
  if (m_behaviour.close_after && job_bytes >= m_behaviour.close_after &&
      index < static_cast<size_t>(m_behaviour.connections_to_close)) {
    // Lingering for zero seconds makes the later close send a reset.
    const linger abort = {1, 0};
    if (m_behaviour.reset)
      setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof(abort));
    return false;
  }
  return true;
}

int RefusedPort(const std::string& address) {
  int port = 0;
  close(Listen(address, &port, 0));
  return port;
}

}  // namespace test_support
