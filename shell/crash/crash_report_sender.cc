/*
 * Delivers one report over TCP: PostCrashReport walks the addresses until Connect succeeds,
 * SendRequest writes the head, length and body, and AwaitAnswer waits for the reply to begin. The
 * sockets are non-blocking and each wait goes through WaitFor with the same absolute deadline, so
 * all stages draw on one time budget. ResolveReportHost stands apart: it allocates and calls the
 * resolver, so its addresses must be collected before a signal handler needs them.
 */
#include "shell/crash/crash_report_sender.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "shell/crash/decimal_text.h"

namespace {

constexpr long kNanosecondsPerMillisecond = 1000000;
constexpr long kNanosecondsPerSecond = 1000000000;

// Whether `fd` became ready for `events` before the deadline.
bool WaitFor(int fd, short events, const timespec& deadline) {
  for (;;) {
    // Computed anew in each round, so a poll interrupted by signals does not stretch the total
    // wait.
    const long left = MillisecondsUntil(deadline);
    if (left == 0)
      return false;
    pollfd watched = {fd, events, 0};
    const int ready = poll(&watched, 1, static_cast<int>(left));
    // Errors and hang-ups also count as ready; the caller's next socket call then brings the
    // actual failure to light.
    if (ready > 0)
      return true;
    if (ready == 0 || errno != EINTR)
      return false;
  }
}

// Returns a connected socket that the caller must close, or -1 with nothing left open.
int Connect(const ResolvedAddress& address, const timespec& deadline) {
  const int fd = socket(address.address.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0)
    return -1;
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address.address), address.length) == 0)
    return fd;
  int error = errno;
  // A non-blocking connect normally ends in EINPROGRESS. The socket turns writable on failure as
  // well as on success, so SO_ERROR has to be read to tell which it was.
  if (error == EINPROGRESS && WaitFor(fd, POLLOUT, deadline)) {
    socklen_t length = sizeof(error);
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0)
      return fd;
  }
  close(fd);
  return -1;
}

// MSG_NOSIGNAL: a peer that has gone must not raise SIGPIPE in the middle of
// a report. MSG_MORE lets the many small writes leave in full segments.
bool SendAll(int fd, const char* data, size_t size, const timespec& deadline) {
  while (size > 0) {
    const ssize_t sent = send(fd, data, size, MSG_NOSIGNAL | MSG_MORE);
    if (sent > 0) {
      // The kernel may take only part of the data; the next round goes on with the rest.
      data += sent;
      size -= static_cast<size_t>(sent);
    } else if (sent < 0 && errno == EINTR) {
      continue;
    } else if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!WaitFor(fd, POLLOUT, deadline))
        return false;
    } else {
      return false;
    }
  }
  return true;
}

void AwaitAnswer(int fd, const timespec& deadline) {
  char answer[256];
  while (WaitFor(fd, POLLIN, deadline)) {
    const ssize_t received = recv(fd, answer, sizeof(answer), 0);
    // Data, an orderly close and real errors all end the wait; only an interrupted call is tried
    // again. The content of the answer is not looked at.
    if (received >= 0 || errno != EINTR)
      return;
  }
}

bool SendText(int fd, std::string_view text, const timespec& deadline) {
  return SendAll(fd, text.data(), text.size(), deadline);
}

bool SendLines(int fd, int lines_fd, const timespec& deadline) {
  char chunk[4096];
  ssize_t read_size;
  // pread takes its own offset, so it does not matter that writing the lines left the file
  // position at the end.
  for (off_t offset = 0; (read_size = pread(lines_fd, chunk, sizeof(chunk), offset)) > 0; offset += read_size) {
    const char* run = chunk;
    const char* end = chunk + read_size;
    // Runs one step past the data so that the last run, which has no line end in this chunk, is
    // sent too. For "ab\ncd" it sends "ab" at the line end and "cd" at the end; an empty run sends
    // nothing.
    for (const char* at = chunk; at <= end; ++at) {
      if (at != end && *at != '\n')
        continue;
      if (!SendAll(fd, run, static_cast<size_t>(at - run), deadline))
        return false;
      run = at + 1;
    }
  }
  // Zero means the end of the file was reached; a read error gives -1 and fails the request.
  return read_size == 0;
}

bool SendRequest(int fd, const std::string& request_head, const ReportBody& body, const timespec& deadline) {
  // Must match the bytes sent below, since it becomes Content-Length: parts of 5 and 3 bytes with
  // a lines_size of 20 give 28.
  size_t body_size = body.lines_size;
  for (size_t i = 0; i < body.part_count; ++i)
    body_size += body.parts[i].size();
  if (!SendText(fd, request_head, deadline) ||
      !SendText(fd, DecimalText(static_cast<long>(body_size)).view(), deadline) ||
      !SendText(fd, "\r\n\r\n", deadline))
    return false;
  for (size_t i = 0; i < body.part_count; ++i) {
    if (!SendText(fd, body.parts[i], deadline))
      return false;
  }
  if (!SendLines(fd, body.lines_fd, deadline))
    return false;
  // Everything went out with MSG_MORE; this pushes what the kernel held back.
  const int on = 1;
  return setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on)) == 0;
}

}  // namespace

std::vector<ResolvedAddress> ResolveReportHost(const std::string& host, int port) {
  std::vector<ResolvedAddress> addresses;
  addrinfo hints = {};
  // Without a socket type, getaddrinfo would list the same address once per type. The family stays
  // open, so IPv4 and IPv6 both qualify.
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (host.empty() || getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0)
    return addresses;
  for (const addrinfo* entry = found; entry; entry = entry->ai_next) {
    ResolvedAddress address = {};
    if (entry->ai_addrlen > sizeof(address.address))
      continue;
    // Copied, because freeaddrinfo releases the original below.
    std::memcpy(&address.address, entry->ai_addr, entry->ai_addrlen);
    address.length = entry->ai_addrlen;
    addresses.push_back(address);
  }
  freeaddrinfo(found);
  return addresses;
}

void PostCrashReport(const ResolvedAddress* addresses, size_t count, const std::string& request_head,
                     const ReportBody& body, const timespec& deadline) {
  for (size_t i = 0; i < count; ++i) {
    const int fd = Connect(addresses[i], deadline);
    if (fd < 0)
      continue;
    if (SendRequest(fd, request_head, body, deadline))
      AwaitAnswer(fd, deadline);
    close(fd);
    // Once connected, no other address is tried, even if sending failed partway.
    return;
  }
}

long MillisecondsUntil(const timespec& deadline) {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  // The nanosecond part may be negative: from 10 s 600 ms to 12 s 100 ms is 2000 - 500 = 1500.
  const long left = (deadline.tv_sec - now.tv_sec) * 1000 + (deadline.tv_nsec - now.tv_nsec) / kNanosecondsPerMillisecond;
  return left > 0 ? left : 0;
}

timespec DeadlineAfter(long milliseconds) {
  timespec deadline;
  clock_gettime(CLOCK_MONOTONIC, &deadline);
  deadline.tv_sec += milliseconds / 1000;
  deadline.tv_nsec += (milliseconds % 1000) * kNanosecondsPerMillisecond;
  // One carry is enough, as both addends are below a second: 5 s 900 ms plus 1300 ms gives 6 s
  // 1200 ms, then 7 s 200 ms.
  if (deadline.tv_nsec >= kNanosecondsPerSecond) {
    deadline.tv_sec += 1;
    deadline.tv_nsec -= kNanosecondsPerSecond;
  }
  return deadline;
}
