// A USB port for the queue logic: records every job, answers from a script
// and can hold jobs back until the test lets them go.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "services/usb/usb_printer_port.h"

namespace test_support {

class ScriptedUsbPort : public client::Print::UsbPrinterPort {
 public:
  struct Call {
    uint16_t vendor;
    uint16_t product;
    std::string bytes;
    bool operator==(const Call& o) const { return vendor == o.vendor && product == o.product && bytes == o.bytes; }
    bool operator<(const Call& o) const {
      return std::tie(vendor, product, bytes) < std::tie(o.vendor, o.product, o.bytes);
    }
  };

  // Answers of the next calls, in order; kPrinted once they run out.
  void Script(std::vector<client::Print::UsbPrintResult> results) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_results.assign(results.begin(), results.end());
  }
  // Jobs for this device wait until Release.
  void Hold(uint16_t vendor, uint16_t product) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_held = {vendor, product, std::string()};
    m_holding = true;
  }
  void Release() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_holding = false;
    m_changed.notify_all();
  }

  client::Print::UsbPrintResult Print(uint16_t vendor, uint16_t product, const unsigned char* bytes,
                                      int length) override {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_calls.push_back({vendor, product, std::string(reinterpret_cast<const char*>(bytes), bytes ? length : 0)});
    m_changed.notify_all();
    m_changed.wait_for(lock, std::chrono::seconds(5),
                       [&] { return !m_holding || m_held.vendor != vendor || m_held.product != product; });
    if (m_results.empty())
      return client::Print::UsbPrintResult::kPrinted;
    const client::Print::UsbPrintResult result = m_results.front();
    m_results.pop_front();
    return result;
  }

  std::vector<Call> Calls() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_calls;
  }
  bool WaitForCalls(size_t count) {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::seconds(5), [&] { return m_calls.size() >= count; });
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::vector<Call> m_calls;
  std::deque<client::Print::UsbPrintResult> m_results;
  Call m_held{0, 0, std::string()};
  bool m_holding = false;
};

}  // namespace test_support
