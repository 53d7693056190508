// One TCP connection to a network printer, used by its worker thread only.
// Every wait also ends when the wake descriptor turns readable, so the owner
// can stop the worker at any time.
#pragma once

#include <chrono>
#include <string>

namespace client {
namespace NetPrint {

class PrinterConnection {
 public:
  explicit PrinterConnection(int wake_fd) : m_wakeFd(wake_fd) {}
  ~PrinterConnection() { Close(); }
  PrinterConnection(const PrinterConnection&) = delete;
  PrinterConnection& operator=(const PrinterConnection&) = delete;

  // Connects to `ip` (dotted IPv4) on `port` within `wait`; false when no
  // connection was made (refused, unreachable, not an address, too slow).
  bool Connect(const std::string& ip, int port, std::chrono::milliseconds wait);
  bool IsOpen() const { return m_fd >= 0; }
  // False when the peer has closed the connection or it has broken.
  bool PeerAlive() const;
  enum class Sent { kAll, kBroken, kStalled };
  // Sends every byte, waiting whenever the socket is full, up to
  // `progress_wait` each time. kAll when all went out or the peer took no
  // more (a send of 0); kStalled when the peer took nothing for that long;
  // kBroken on an error.
  Sent SendAll(const unsigned char* bytes, int length, std::chrono::milliseconds progress_wait) const;
  // Reads up to `count` bytes, giving each up to `wait` to arrive. The number
  // read (fewer when the peer closed), or -1 when a read failed or nothing
  // came in time.
  int Receive(char* buffer, int count, std::chrono::milliseconds wait) const;
  void Close();

 private:
  const int m_wakeFd;
  int m_fd = -1;
};

}  // namespace NetPrint
}  // namespace client
