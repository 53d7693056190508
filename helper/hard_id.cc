#include "helper/hard_id.h"

#include <optional>
#include <vector>

#include "services/hardware/hardware_id.h"

// The main application's identifier takes the last disk instead; the two
// agree on machines with one disk.
std::string GetHardID() {
  const std::vector<std::string> serials = ReadableDiskSerials();
  const std::optional<std::string> disk_serial =
      serials.empty() ? std::nullopt : std::optional<std::string>(serials.front());
  return JoinHardId(disk_serial, GetHardwareSerialNumber(), getNetMac());
}
