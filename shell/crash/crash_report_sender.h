// The HTTP exchange of a crash report, written with system calls only, so it
// can run inside a signal handler while other threads hold the locks of the
// allocator or the resolver.
#pragma once

#include <sys/socket.h>
#include <time.h>

#include <string>
#include <string_view>
#include <vector>

struct ResolvedAddress {
  sockaddr_storage address;
  socklen_t length;
};

// The addresses of `host` for TCP port `port`; empty when it does not
// resolve. Not safe in a signal handler: resolve ahead of time.
std::vector<ResolvedAddress> ResolveReportHost(const std::string& host, int port);

// The body of a report: text parts, then the lines of a file run together
// (its line ends dropped). `lines_size` counts the bytes that are sent.
struct ReportBody {
  const std::string_view* parts;
  size_t part_count;
  int lines_fd;
  size_t lines_size;
};

// Connects to the first of the `count` addresses that answers, sends
// `request_head` (which ends with "Content-Length: "), the body's length, the
// end of the header and the body, and waits for the first bytes of the
// answer. Gives up at `deadline` (CLOCK_MONOTONIC); every failure is ignored.
void PostCrashReport(const ResolvedAddress* addresses, size_t count, const std::string& request_head,
                     const ReportBody& body, const timespec& deadline);

// The monotonic time `milliseconds` from now.
timespec DeadlineAfter(long milliseconds);
// The whole milliseconds left until `deadline`; 0 once it has passed.
long MillisecondsUntil(const timespec& deadline);
