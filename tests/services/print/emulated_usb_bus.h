// USB devices emulated with umockdev for the libusb code: sysfs attributes
// and descriptors, a device node whose usbfs requests are answered here, and
// a record of what each device was asked to do. Needs the umockdev preload
// (run under umockdev-wrapper).
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

typedef struct _UMockdevTestbed UMockdevTestbed;

namespace test_support {

struct EmulatedEndpoint {
  uint8_t address = 0;  // Host-to-device when bit 7 is clear.
  uint8_t type = 0;     // LIBUSB_TRANSFER_TYPE_BULK or _INTERRUPT.
};

// A printer's: bulk out on 0x01, bulk in on 0x82.
std::vector<EmulatedEndpoint> PrinterEndpoints();

struct EmulatedDeviceSpec {
  uint16_t vendor = 0x0416;
  uint16_t product = 0x5011;
  uint8_t device_class = 7;
  std::string product_name = "POS-80";
  std::vector<EmulatedEndpoint> endpoints = PrinterEndpoints();
  // Every bulk or interrupt transfer ends in a stall.
  bool stall_transfers = false;
  // Control requests (the name's) go unanswered until AnswerControl, or
  // until libusb gives them up.
  bool hold_control = false;
};

struct EmulatedTransfer {
  uint8_t endpoint;
  uint8_t urb_type;  // USBDEVFS_URB_TYPE_BULK or _INTERRUPT.
  std::string bytes;
};

// What one device was asked to do.
class EmulatedDevice {
 public:
  std::vector<EmulatedTransfer> Transfers();
  std::vector<unsigned int> ClaimedInterfaces();
  // Claims that took the interface from a bound kernel driver.
  int DriverDetaches();
  // Control requests held so far, given up ones included.
  int HeldControls();
  // Answers the held control requests, and every later one at once.
  void AnswerControl();

 private:
  friend class EmulatedUsbBus;
  struct Ioctl;

  EmulatedDeviceSpec m_spec;
  std::string m_syspath;
  std::mutex m_mutex;
  std::vector<EmulatedTransfer> m_transfers;
  std::vector<unsigned int> m_claims;
  int m_driverDetaches = 0;
  std::vector<void*> m_reapable;  // Completed URBs, oldest first.
  std::vector<void*> m_held;      // Answered control URBs not yet given back.
  int m_heldControls = 0;
};

class EmulatedUsbBus {
 public:
  EmulatedUsbBus();
  ~EmulatedUsbBus();
  EmulatedUsbBus(const EmulatedUsbBus&) = delete;
  EmulatedUsbBus& operator=(const EmulatedUsbBus&) = delete;

  // Plugs a device in; hot-plug listeners hear of it.
  EmulatedDevice* Add(const EmulatedDeviceSpec& wanted);
  // Unplugs it, announcing its departure.
  void Remove(EmulatedDevice* device);

 private:
  UMockdevTestbed* m_testbed;
  int m_nextAddress = 2;
  std::vector<std::unique_ptr<EmulatedDevice>> m_devices;
};

// False (with the reason in `why`) when the umockdev preload is missing or a
// sanitizer runtime rules it out.
bool UsbEmulationAvailable(std::string* why);

}  // namespace test_support
