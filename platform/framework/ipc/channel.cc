/*
 * Carries framed messages over a stream socket, with Send writing on the caller's thread and
 * ReadLoop reading on a thread of its own. A frame is two native-order 32-bit words, length and
 * kind, then the payload: 5 bytes of kind 3 travel as {5, 3} and 5 bytes, 13 in all. Start sets
 * the reader going, and the destructor ends it by shutting the socket down.
 */
#include "platform/framework/ipc/channel.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace ipc {

Channel::Channel(int fd, Delegate* delegate) : fd_(fd), delegate_(delegate) {}

Channel::~Channel() {
  closing_ = true;
  // Wakes a reader blocked in recv, without which join could wait forever. The reader then calls
  // OnChannelClosed, so the delegate must still be alive here. The descriptor is closed only after
  // the join, so the reader never uses a reused number.
  shutdown(fd_, SHUT_RDWR);
  if (reader_.joinable())
    reader_.join();
  close(fd_);
}

void Channel::Start() { reader_ = std::thread([this] { ReadLoop(); }); }

bool Channel::Send(const Message& message) {
  const uint32_t header[2] = {static_cast<uint32_t>(message.payload.size()), message.kind};
  // Held for the whole frame, so that frames from two threads cannot interleave.
  std::lock_guard<std::mutex> lock(send_mutex_);
  struct Chunk {
    const uint8_t* data;
    size_t size;
  } chunks[] = {{reinterpret_cast<const uint8_t*>(header), sizeof(header)},
                {message.payload.data(), message.payload.size()}};
  for (const Chunk& chunk : chunks) {
    size_t sent = 0;
    while (sent < chunk.size) {
      // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE, which by
      // default ends the process.
      const ssize_t n = send(fd_, chunk.data + sent, chunk.size - sent, MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR)
        continue;
      if (n <= 0)
        return false;
      sent += static_cast<size_t>(n);
    }
  }
  return true;
}

bool Channel::ReadExactly(void* buffer, size_t size) {
  auto* bytes = static_cast<uint8_t*>(buffer);
  size_t done = 0;
  while (done < size) {
    const ssize_t n = recv(fd_, bytes + done, size - done, 0);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

void Channel::ReadLoop() {
  for (;;) {
    uint32_t header[2];
    // The length is checked before the resize, so a bad header cannot ask for a huge allocation.
    if (!ReadExactly(header, sizeof(header)) || header[0] > kMaxPayloadSize)
      break;
    Message message;
    message.kind = header[1];
    message.payload.resize(header[0]);
    if (!ReadExactly(message.payload.data(), message.payload.size()))
      break;
    delegate_->OnMessageReceived(std::move(message));
  }
  delegate_->OnChannelClosed();
}

bool CreateSocketPair(int fds[2]) { return socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) == 0; }

}  // namespace ipc
