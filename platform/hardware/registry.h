// IOKit's I/O registry on Linux: the three kinds of service the system asks
// for, read from a sysfs tree. The tree's root can be moved, so tests build
// fake trees (also for the helper processes they start).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform::hardware {

// The environment variable that moves the sysfs root away from /sys.
constexpr char kSysfsRootEnvironment[] = "TILLORA_SYSFS_ROOT";

// A service named "IOAHCIBlockStorageDevice": a whole disk behind a host
// controller driven by "ahci".
struct BlockStorageDevice {
  // False when the service's properties cannot be read (its device folder
  // cannot be opened).
  bool properties_readable = false;
  // "Serial Number" of its "Device Characteristics": the unit serial number
  // of the disk's vital product data (page 0x80), as the disk reports it;
  // none when the disk reports none.
  std::optional<std::string> serial_number;
};

// A service of the class "IOEthernetInterface": a network interface of
// hardware type Ethernet (1) that belongs to a device.
struct EthernetInterface {
  // "BSD Name": the interface's name.
  std::string bsd_name;
  // "IOMACAddress"; none when the interface's address cannot be read.
  std::optional<std::vector<std::uint8_t>> mac_address;
};

class Registry {
 public:
  // The tree at $TILLORA_SYSFS_ROOT when that is an absolute path, else /sys.
  Registry();
  explicit Registry(std::string sysfs_root);

  // "IOPlatformSerialNumber" of "IOPlatformExpertDevice": the DMI product
  // serial up to its line end; empty when it cannot be read.
  std::string PlatformSerialNumber() const;

  // The AHCI disks in the order of their names; none when the registry
  // cannot be asked (the block-device folder cannot be listed).
  std::optional<std::vector<BlockStorageDevice>> AhciBlockStorageDevices() const;

  // The Ethernet interfaces in the order of their interface indexes.
  std::vector<EthernetInterface> EthernetInterfaces() const;

 private:
  std::string root_;
};

}  // namespace platform::hardware
