#include "platform/serial/port_source.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace platform::serial {
namespace {

namespace fs = std::filesystem;

bool HasUnknownUartType(const fs::path& tty) {
  std::ifstream type(tty / "type");
  int value = -1;
  return type >> value && value == 0;
}

}  // namespace

std::vector<PortInfo> SysfsSerialPorts(const std::string& sysfs_root, const std::string& device_root) {
  std::vector<PortInfo> ports;
  std::error_code error;
  for (fs::directory_iterator it(fs::path(sysfs_root) / "class" / "tty", error), end; !error && it != end;
       it.increment(error)) {
    const fs::path tty = it->path();
    std::error_code ignored;
    if (!fs::exists(tty / "device", ignored) || HasUnknownUartType(tty))
      continue;
    const std::string name = tty.filename().string();
    ports.push_back({name, device_root + "/" + name});
  }
  std::sort(ports.begin(), ports.end(), [](const PortInfo& a, const PortInfo& b) { return a.name < b.name; });
  return ports;
}

}  // namespace platform::serial
