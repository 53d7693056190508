// A bidirectional message channel over a connected stream socket. Messages
// are framed as [payload length][kind][payload]. One reader thread hands
// each received message to the delegate; Send may be called from any thread.
#pragma once

#include <atomic>
#include <mutex>
#include <thread>

#include "platform/framework/ipc/message.h"

namespace ipc {

class Channel {
 public:
  // Messages larger than this are treated as a broken peer.
  static constexpr uint32_t kMaxPayloadSize = 256u << 20;

  class Delegate {
   public:
    virtual ~Delegate() = default;
    // On the channel's reader thread.
    virtual void OnMessageReceived(Message message) = 0;
    // The peer closed the socket or sent garbage; called once, on the
    // reader thread, and nothing is received after it.
    virtual void OnChannelClosed() = 0;
  };

  // Takes ownership of `fd`. `delegate` must outlive the channel.
  Channel(int fd, Delegate* delegate);
  // Closes the socket and joins the reader thread.
  ~Channel();
  Channel(const Channel&) = delete;
  Channel& operator=(const Channel&) = delete;

  void Start();
  // False when the socket is closed or broken.
  bool Send(const Message& message);

 private:
  void ReadLoop();
  bool ReadExactly(void* buffer, size_t size);

  const int fd_;
  Delegate* const delegate_;
  std::mutex send_mutex_;
  std::thread reader_;
  std::atomic<bool> closing_{false};
};

// Makes a connected pair of stream sockets, both close-on-exec.
bool CreateSocketPair(int fds[2]);

}  // namespace ipc
