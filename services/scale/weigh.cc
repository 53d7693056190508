/*
 * Turns serial port events into delegate calls and counts those in progress. DetachDelegate clears
 * the pointer, then waits for the count to reach zero; later events find no delegate and are
 * dropped.
 */
#include "services/scale/weigh.h"

#include "platform/serial/serial_port.h"
#include "platform/text/utf.h"

namespace {

// Decoding replaces every ill-formed sequence, so only valid text survives
// the round trip unchanged.
bool IsValidUtf8(const std::string& bytes) {
  // A lone byte FF, for example, comes back as the three bytes EF BF BD, so the comparison fails.
  return platform::text::EncodeUtf8(platform::text::DecodeUtf8(bytes)) == bytes;
}

}  // namespace

Weigh::Weigh(WeighDelegate* delegate) : m_delegate(delegate) {}

void Weigh::DetachDelegate() {
  std::unique_lock<std::mutex> lock(m_mutex);
  m_delegate = nullptr;
  // Waiting gives up the lock so running events can count down; a call from inside an event would
  // wait for itself forever.
  m_idle.wait(lock, [this] { return m_forwarding == 0; });
}

template <class Event>
void Weigh::Forward(Event event) {
  WeighDelegate* delegate;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_delegate)
      return;
    delegate = m_delegate;
    // Counted in the same hold of the lock that reads the pointer, so a detach cannot slip in
    // between and miss this call.
    ++m_forwarding;
  }
  // Runs without the lock, which is not recursive, so events may overlap or nest.
  event(*delegate);
  std::lock_guard<std::mutex> lock(m_mutex);
  if (--m_forwarding == 0)
    m_idle.notify_all();
}

void Weigh::SerialPortWasOpened(const std::shared_ptr<platform::serial::SerialPort>& port) {
  Forward([&](WeighDelegate& delegate) { delegate.WeighOpened(port->name()); });
}

void Weigh::SerialPortDidReceiveData(const std::shared_ptr<platform::serial::SerialPort>&, const std::string& data) {
  // Undecodable bytes are still forwarded, without text, so the delegate learns that the port
  // answered.
  const std::optional<std::string> text = IsValidUtf8(data) ? std::optional<std::string>(data) : std::nullopt;
  Forward([&](WeighDelegate& delegate) { delegate.WeighSuccess(text); });
}

void Weigh::SerialPortDidEncounterError(const std::shared_ptr<platform::serial::SerialPort>&, int) {
  Forward([](WeighDelegate& delegate) { delegate.WeighFailed(); });
}

void Weigh::SerialPortWasRemovedFromSystem(const std::shared_ptr<platform::serial::SerialPort>& port) {
  Forward([&](WeighDelegate& delegate) { delegate.WeighDimissOpen(port->name()); });
}

void Weigh::NothingReceiveData(const std::shared_ptr<platform::serial::SerialPort>& port) {
  Forward([&](WeighDelegate& delegate) { delegate.WeighNothing(port->name()); });
}
