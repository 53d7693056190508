// Where the serial devices of the system come from.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace platform::serial {

struct PortInfo {
  std::string name;  // unique among the present devices
  std::string path;  // the device node
};

// Lists the devices present now.
using PortSource = std::function<std::vector<PortInfo>()>;

// The ttys of `sysfs_root`/class/tty that have a device behind them (a
// "device" link), less the serial-core ports whose UART type is unknown (0:
// no hardware answers there), in name order; their nodes are in
// `device_root`.
std::vector<PortInfo> SysfsSerialPorts(const std::string& sysfs_root = "/sys",
                                       const std::string& device_root = "/dev");

}  // namespace platform::serial
