#include "platform/framework/engine/peer_owner.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace cef_engine {
namespace {

bool AddressOf(int fd, bool peer, sockaddr_in& address) {
  socklen_t length = sizeof(address);
  const int status = peer ? getpeername(fd, reinterpret_cast<sockaddr*>(&address), &length)
                          : getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  return status == 0 && address.sin_family == AF_INET;
}

// An address as /proc/net/tcp writes it: the IPv4 address as one
// hexadecimal number in the machine's byte order, a colon, the port.
std::string TableAddress(const sockaddr_in& address) {
  char text[32];
  std::snprintf(text, sizeof(text), "%08X:%04X", address.sin_addr.s_addr, ntohs(address.sin_port));
  return text;
}

}  // namespace

bool PeerIsOwnUser(int fd) {
  sockaddr_in ours{}, theirs{};
  if (!AddressOf(fd, false, ours) || !AddressOf(fd, true, theirs))
    return false;
  // The peer's socket is the one whose local end is our remote end.
  const std::string local = TableAddress(theirs);
  const std::string remote = TableAddress(ours);
  std::ifstream table("/proc/net/tcp");
  std::string line;
  std::getline(table, line);  // The column names.
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, local_address, remote_address, state, queues, timer, retransmits;
    unsigned long uid = 0;
    if (!(fields >> slot >> local_address >> remote_address >> state >> queues >> timer >> retransmits >> uid))
      continue;
    if (local_address == local && remote_address == remote)
      return uid == getuid();
  }
  return false;
}

}  // namespace cef_engine
