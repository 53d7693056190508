/*
 * Emulates USB devices in a umockdev testbed, so that code using libusb can run without hardware.
 * Add describes a device through its sysfs record and attaches a handler that answers the usbfs
 * ioctls on its node. A submitted URB goes to the reapable queue, directly or after a stay in the
 * held queue, and Reap hands it back in order. The handler and the test's accessors share the
 * queues and counters under the device's mutex. A queued URB is an owned reference, released by
 * Reap or by the bus destructor.
 */
#include "tests/services/print/emulated_usb_bus.h"

#include <sys/ioctl.h>
#include <linux/usbdevice_fs.h>
#include <umockdev.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace test_support {

// Bit 7 of an endpoint address gives the direction: 0x01 carries data to the device, 0x82 from it.
std::vector<EmulatedEndpoint> PrinterEndpoints() { return {{0x01, 2 /* bulk */}, {0x82, 2}}; }

namespace {

// The device descriptor names this index and StringDescriptor answers it, so the two must agree.
const uint8_t kProductStringIndex = 2;

// USB descriptors are little-endian: 0x0200 is stored as 00 02.
void PutWord(std::vector<uint8_t>& out, uint16_t value) {
  out.push_back(static_cast<uint8_t>(value & 0xFF));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

// Device, configuration, interface 0 and endpoint descriptors, as sysfs
// gives them in the "descriptors" attribute.
std::vector<uint8_t> Descriptors(const EmulatedDeviceSpec& wanted) {
  std::vector<uint8_t> d = {18, 1};
  PutWord(d, 0x0200);
  d.insert(d.end(), {wanted.device_class, 0, 0, 64});
  PutWord(d, wanted.vendor);
  PutWord(d, wanted.product);
  PutWord(d, 0x0100);
  // A zero index tells the host that there is no product string. Indexes 1 and 3 are named as
  // well, but StringDescriptor has no text for them, so asking for them stalls.
  d.insert(d.end(), {1, static_cast<uint8_t>(wanted.product_name.empty() ? 0 : kProductStringIndex), 3, 1});
  // Counts the configuration and interface descriptors, 9 bytes each, and 7 for each endpoint: 32
  // with two endpoints. It has to match the bytes appended below.
  const uint16_t total = static_cast<uint16_t>(9 + 9 + 7 * wanted.endpoints.size());
  d.insert(d.end(), {9, 2});
  PutWord(d, total);
  // The second value is the configuration number and has to match bConfigurationValue in the
  // record that Add writes.
  d.insert(d.end(), {1, 1, 0, 0x80, 50});
  // Class 7 marks the interface as a printer, whatever class the device itself reports.
  d.insert(d.end(), {9, 4, 0, 0, static_cast<uint8_t>(wanted.endpoints.size()), 7, 1, 2, 0});
  for (const EmulatedEndpoint& endpoint : wanted.endpoints) {
    d.insert(d.end(), {7, 5, endpoint.address, endpoint.type});
    PutWord(d, 64);
    // Interrupt endpoints, type 3, need a polling interval; for the others it is 0.
    d.push_back(endpoint.type == 3 ? 1 : 0);
  }
  return d;
}

std::string Hex(const std::vector<uint8_t>& bytes) {
  std::string hex;
  char digits[3];
  for (uint8_t b : bytes) {
    std::snprintf(digits, sizeof(digits), "%02X", b);
    hex += digits;
  }
  return hex;
}

// The answer to a GET_DESCRIPTOR(string) request.
std::vector<uint8_t> StringDescriptor(const EmulatedDeviceSpec& wanted, uint8_t index) {
  // Index 0 asks for the supported languages; the single one listed is 0x0409, US English.
  if (index == 0)
    return {4, 3, 0x09, 0x04};
  if (index != kProductStringIndex || wanted.product_name.empty())
    return {};
  // Characters are sent as 16-bit units, so "AB" gives 6 3 41 00 42 00. The length has to fit in
  // one byte, which limits the name to 126 characters.
  std::vector<uint8_t> d = {static_cast<uint8_t>(2 + 2 * wanted.product_name.size()), 3};
  for (char c : wanted.product_name)
    PutWord(d, static_cast<uint8_t>(c));
  return d;
}

// Follows the pointer stored at offset to length bytes of the client's memory. The result is a
// reference that the caller has to release or pass on.
UMockdevIoctlData* Resolve(UMockdevIoctlData* data, size_t offset, size_t length) {
  return umockdev_ioctl_data_resolve(data, offset, length, nullptr);
}

}  // namespace

struct EmulatedDevice::Ioctl {
  // user_data is the device that Add connected. Each branch completes the request exactly once,
  // and TRUE tells umockdev that it was handled.
  static gboolean Handle(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer user_data) {
    auto* device = static_cast<EmulatedDevice*>(user_data);
    UMockdevIoctlData* arg = umockdev_ioctl_client_get_arg(client);
    const unsigned long request = umockdev_ioctl_client_get_request(client);
    if (request == USBDEVFS_DISCONNECT_CLAIM || request == USBDEVFS_CLAIMINTERFACE) {
      UMockdevIoctlData* claim = Resolve(arg, 0, sizeof(unsigned int));
      std::lock_guard<std::mutex> lock(device->m_mutex);
      device->m_claims.push_back(*reinterpret_cast<unsigned int*>(claim->data));
      // Only the combined request counts as a detach; a plain claim leaves the driver alone.
      device->m_driverDetaches += request == USBDEVFS_DISCONNECT_CLAIM ? 1 : 0;
      umockdev_ioctl_client_complete(client, 0, 0);
      g_object_unref(claim);
    } else if (request == USBDEVFS_RELEASEINTERFACE || request == USBDEVFS_IOCTL) {
      umockdev_ioctl_client_complete(client, 0, 0);
    } else if (request == USBDEVFS_SUBMITURB) {
      Submit(device, client, arg);
    } else if (request == USBDEVFS_REAPURBNDELAY) {
      Reap(device, client, arg);
    } else if (request == USBDEVFS_DISCARDURB) {
      Discard(device, client);
    } else {
      // ENOTTY is the usual answer to an ioctl that a device does not know.
      umockdev_ioctl_client_complete(client, -1, ENOTTY);
    }
    return TRUE;
  }

  // As usbfs does: a transfer must name an endpoint of the device with the
  // type that endpoint declares.
  static int CheckEndpoint(const EmulatedDeviceSpec& wanted, const usbdevfs_urb& urb) {
    for (const EmulatedEndpoint& endpoint : wanted.endpoints) {
      if (endpoint.address != urb.endpoint)
        continue;
      const bool bulk = endpoint.type == 2;
      // An endpoint that is not bulk is taken to be an interrupt one. An interrupt URB sent to a
      // bulk endpoint therefore gives EINVAL, while an address that is not listed gives ENOENT.
      return (bulk ? USBDEVFS_URB_TYPE_BULK : USBDEVFS_URB_TYPE_INTERRUPT) == urb.type ? 0 : EINVAL;
    }
    return ENOENT;
  }

  // Unless the URB is refused, its reference moves into one of the queues and must not be released
  // here. The buffer's reference is dropped on each path that resolved it.
  static void Submit(EmulatedDevice* device, UMockdevIoctlClient* client, UMockdevIoctlData* arg) {
    UMockdevIoctlData* urb_data = Resolve(arg, 0, sizeof(usbdevfs_urb));
    auto* urb = reinterpret_cast<usbdevfs_urb*>(urb_data->data);
    // Control transfers use endpoint 0, which the device's endpoint list does not contain, so they
    // skip the check.
    const int refused = urb->type == USBDEVFS_URB_TYPE_CONTROL ? 0 : CheckEndpoint(device->m_spec, *urb);
    if (refused != 0) {
      umockdev_ioctl_client_complete(client, -1, refused);
      g_object_unref(urb_data);
      return;
    }
    UMockdevIoctlData* buffer =
        urb->buffer_length > 0 ? Resolve(urb_data, offsetof(usbdevfs_urb, buffer), urb->buffer_length) : nullptr;
    std::lock_guard<std::mutex> lock(device->m_mutex);
    if (urb->type == USBDEVFS_URB_TYPE_CONTROL) {
      // The answer is written now; holding it back only keeps libusb from
      // reaping it.
      Control(device->m_spec, urb, buffer);
      // The ioctl succeeds although the URB is held: submitting and finishing are separate steps,
      // and the client sees the delay when it tries to reap.
      if (device->m_spec.hold_control) {
        device->m_held.push_back(urb_data);
        ++device->m_heldControls;
        umockdev_ioctl_client_complete(client, 0, 0);
        if (buffer)
          g_object_unref(buffer);
        return;
      }
    } else {
      const char* bytes = buffer ? reinterpret_cast<const char*>(buffer->data) : "";
      // Recorded before the outcome is set, so a stalled transfer shows up in Transfers() too.
      device->m_transfers.push_back({urb->endpoint, urb->type, std::string(bytes, urb->buffer_length)});
      // A stall is reported in the URB's status with no bytes moved, while the submitting ioctl
      // itself still succeeds.
      urb->status = device->m_spec.stall_transfers ? -EPIPE : 0;
      urb->actual_length = device->m_spec.stall_transfers ? 0 : urb->buffer_length;
    }
    device->m_reapable.push_back(urb_data);
    umockdev_ioctl_client_complete(client, 0, 0);
    if (buffer)
      g_object_unref(buffer);
  }

  // Only string descriptors are asked for; anything else stalls.
  static void Control(const EmulatedDeviceSpec& wanted, usbdevfs_urb* urb, UMockdevIoctlData* buffer) {
    // Starts out as a stall, so each early return below reports one.
    urb->status = -EPIPE;
    urb->actual_length = 0;
    // The buffer begins with the 8-byte setup packet, and the answer goes behind it.
    if (!buffer || urb->buffer_length < 8)
      return;
    const uint8_t* setup = buffer->data;
    // Accepts a standard read from the device, request 6 for a descriptor, with type 3 for a
    // string. The index is in setup[2].
    if (setup[0] != 0x80 || setup[1] != 6 || setup[3] != 3)
      return;
    const std::vector<uint8_t> answer = StringDescriptor(wanted, setup[2]);
    const size_t room = static_cast<size_t>(urb->buffer_length - 8);
    // A short buffer gets the start of the answer: with 12 bytes there is room for 4 after the
    // setup packet.
    const size_t length = answer.size() < room ? answer.size() : room;
    if (answer.empty())
      return;
    std::memcpy(buffer->data + 8, answer.data(), length);
    urb->status = 0;
    urb->actual_length = static_cast<int>(length);
  }

  // As usbfs does for a URB it still holds: it comes back to be reaped (as
  // given up), and libusb reports its time-out.
  static void Discard(EmulatedDevice* device, UMockdevIoctlClient* client) {
    std::lock_guard<std::mutex> lock(device->m_mutex);
    if (device->m_held.empty()) {
      umockdev_ioctl_client_complete(client, -1, EINVAL);
      return;
    }
    // Moves all held URBs, not just the one the client named, and keeps the status written when
    // they were submitted.
    device->m_reapable.insert(device->m_reapable.end(), device->m_held.begin(), device->m_held.end());
    device->m_held.clear();
    umockdev_ioctl_client_complete(client, 0, 0);
  }

  static void Reap(EmulatedDevice* device, UMockdevIoctlClient* client, UMockdevIoctlData* arg) {
    UMockdevIoctlData* urb_data = nullptr;
    {
      // The lock covers only taking the oldest URB; its reference now belongs to this call.
      std::lock_guard<std::mutex> lock(device->m_mutex);
      if (!device->m_reapable.empty()) {
        urb_data = static_cast<UMockdevIoctlData*>(device->m_reapable.front());
        device->m_reapable.erase(device->m_reapable.begin());
      }
    }
    if (!urb_data) {
      // This reap does not wait, so EAGAIN tells the client to try again later.
      umockdev_ioctl_client_complete(client, -1, EAGAIN);
      return;
    }
    // The argument points at the caller's URB pointer, which gets the URB.
    UMockdevIoctlData* slot = Resolve(arg, 0, sizeof(void*));
    // The client gets its own address of the URB back, not that of the local copy, and so can find
    // the transfer it belongs to.
    umockdev_ioctl_data_set_ptr(slot, 0, urb_data);
    umockdev_ioctl_client_complete(client, 0, 0);
    g_object_unref(slot);
    g_object_unref(urb_data);
  }
};

std::vector<EmulatedTransfer> EmulatedDevice::Transfers() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_transfers;
}

std::vector<unsigned int> EmulatedDevice::ClaimedInterfaces() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_claims;
}

int EmulatedDevice::DriverDetaches() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_driverDetaches;
}

int EmulatedDevice::HeldControls() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_heldControls;
}

// Also ends the holding, so later control transfers can be reaped at once. The count of held ones
// is kept.
void EmulatedDevice::AnswerControl() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_spec.hold_control = false;
  m_reapable.insert(m_reapable.end(), m_held.begin(), m_held.end());
  m_held.clear();
}

EmulatedUsbBus::EmulatedUsbBus() : m_testbed(umockdev_testbed_new()) {}

EmulatedUsbBus::~EmulatedUsbBus() {
  // The testbed is released before the devices that its handlers point to. URBs that were never
  // reaped still hold a reference each, dropped below.
  g_object_unref(m_testbed);
  for (auto& device : m_devices) {
    for (void* urb : device->m_reapable)
      g_object_unref(urb);
    for (void* urb : device->m_held)
      g_object_unref(urb);
  }
}

// Returns null if umockdev rejects the record, and no device is kept then. Otherwise the bus owns
// the device, and the pointer stays valid until the bus is destroyed, even after Remove.
EmulatedDevice* EmulatedUsbBus::Add(const EmulatedDeviceSpec& wanted) {
  const int address = m_nextAddress++;
  char node[32];
  std::snprintf(node, sizeof(node), "bus/usb/001/%03d", address);
  auto device = std::make_unique<EmulatedDevice>();
  device->m_spec = wanted;
  // The port is one less than the address, so address 2 becomes 1-1. Remove finds the device by
  // this path.
  device->m_syspath = "/sys/devices/usb1/1-" + std::to_string(address - 1);
  // P is the device path, N the node, E a property, A a text attribute and H a binary one in hex.
  // The first 12 characters of the node are "bus/usb/001/", so node + 12 is the three-digit
  // number.
  const std::string record = "P: /devices/usb1/1-" + std::to_string(address - 1) + "\nN: " + node +
                             "\nE: DEVNAME=/dev/" + node +
                             "\nE: DEVTYPE=usb_device\nE: SUBSYSTEM=usb\nE: BUSNUM=001\nE: DEVNUM=" +
                             std::string(node + 12) + "\nA: busnum=1\\n\nA: devnum=" + std::to_string(address) +
                             "\\n\nA: speed=480\\n\nA: bConfigurationValue=1\\n\nH: descriptors=" +
                             Hex(Descriptors(wanted)) + "\n";
  GError* error = nullptr;
  if (!umockdev_testbed_add_from_string(m_testbed, record.c_str(), &error)) {
    std::fprintf(stderr, "cannot emulate the device: %s\n", error->message);
    g_error_free(error);
    return nullptr;
  }
  UMockdevIoctlBase* handler = umockdev_ioctl_base_new();
  g_signal_connect(handler, "handle-ioctl", G_CALLBACK(EmulatedDevice::Ioctl::Handle), device.get());
  umockdev_testbed_attach_ioctl(m_testbed, ("/dev/" + std::string(node)).c_str(), handler, nullptr);
  g_object_unref(handler);
  // The vector holds pointers, so the device keeps its address as the vector grows, and the
  // handler relies on that address.
  m_devices.push_back(std::move(device));
  return m_devices.back().get();
}

void EmulatedUsbBus::Remove(EmulatedDevice* device) {
  // The event is sent while the testbed still knows the device, so it has to come before the
  // removal.
  umockdev_testbed_uevent(m_testbed, device->m_syspath.c_str(), "remove");
  umockdev_testbed_remove_device(m_testbed, device->m_syspath.c_str());
}

// Fills in why only when it returns false, so a test can give the reason for skipping.
bool UsbEmulationAvailable(std::string* why) {
#if defined(__SANITIZE_THREAD__)
  *why =
      "skipped under ThreadSanitizer: umockdev's testbed thread and GLib are not instrumented, and their own "
      "teardown reports races; these tests run in the plain and ASan builds";
  return false;
#endif
  // The preload takes effect when the program starts, so it cannot be added from here and is only
  // looked for.
  const char* preload = std::getenv("LD_PRELOAD");
  if (!preload || !std::strstr(preload, "umockdev-preload")) {
    *why = "USB emulation needs the umockdev preload: run under umockdev-wrapper";
    return false;
  }
  return true;
}

}  // namespace test_support
