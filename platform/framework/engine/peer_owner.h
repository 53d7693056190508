#pragma once

namespace cef_engine {

// Whether the other end of the loopback TCP connection `fd` belongs to this
// process's own user, as the kernel's table of sockets says.
bool PeerIsOwnUser(int fd);

}  // namespace cef_engine
