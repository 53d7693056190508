// The HTTP exchange of a crash report, written with system calls only, so it
// can run inside a signal handler while other threads hold the locks of the
// allocator or the resolver.
#pragma once

#include <sys/socket.h>
#include <time.h>

#include <string>
#include <vector>

struct ResolvedAddress {
  sockaddr_storage address;
  socklen_t length;
};

// The addresses of `host` for TCP port `port`; empty when it does not
// resolve. Not safe in a signal handler: resolve ahead of time.
std::vector<ResolvedAddress> ResolveReportHost(const std::string& host, int port);

// Connects to the first address that answers, sends `request_head` (which
// ends with "Content-Length: "), the body's length, the end of the header and
// the body, and waits for the first bytes of the answer. Gives up at
// `deadline` (CLOCK_MONOTONIC); every failure is ignored.
void PostCrashReport(const std::vector<ResolvedAddress>& addresses, const std::string& request_head,
                     const char* body, size_t body_size, const timespec& deadline);

// The monotonic time `milliseconds` from now.
timespec DeadlineAfter(long milliseconds);
