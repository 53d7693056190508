/*
 * Gathers disk serial, platform serial and MAC address from the hardware registry and joins them
 * into one string. BuildHardId() reads the parts afresh on each call, and SaveHardIdFile() stores
 * whatever id it is given. A missing part becomes empty text or a fixed marker rather than an
 * error.
 */
#include "services/hardware/hardware_id.h"

#include <algorithm>
#include <cstdio>

#include "platform/desktop/user_folders.h"
#include "platform/hardware/registry.h"
#include "shell/file_info_util.h"

namespace {

// What the Mac writes for a missing object.
constexpr char kMissingSerial[] = "(null)";
constexpr char kHardIdFileName[] = "hardid.rc";

std::string WithoutBlanks(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
  return text;
}

std::string MacText(const std::vector<std::uint8_t>& bytes) {
  std::string text;
  for (size_t i = 0; i < bytes.size(); ++i) {
    // Room for two digits and the terminating NUL; bytes 00 1c b3 give "00-1c-b3".
    char digits[3];
    std::snprintf(digits, sizeof(digits), "%02x", bytes[i]);
    text += (i == 0 ? "" : "-") + std::string(digits);
  }
  return text;
}

}  // namespace

std::string GetHardwareSerialNumber() { return platform::hardware::Registry().PlatformSerialNumber(); }

std::string getNetMac() {
  for (const platform::hardware::EthernetInterface& interface : platform::hardware::Registry().EthernetInterfaces()) {
    if (interface.mac_address && !interface.bsd_name.empty())
      return MacText(*interface.mac_address);
  }
  return std::string();
}

std::vector<std::string> ReadableDiskSerials() {
  std::vector<std::string> serials;
  const auto disks = platform::hardware::Registry().AhciBlockStorageDevices();
  if (!disks)
    return serials;
  for (const platform::hardware::BlockStorageDevice& disk : *disks) {
    if (disk.properties_readable)
      serials.push_back(WithoutBlanks(disk.serial_number.value_or(kMissingSerial)));
  }
  return serials;
}

// The test is for presence, not content: a disk whose serial is an empty string still brings in
// the platform serial.
std::string JoinHardId(const std::optional<std::string>& disk_serial, const std::string& platform_serial,
                       const std::string& mac) {
  // When all three parts are empty the id is the (empty) MAC either way.
  return disk_serial ? *disk_serial + platform_serial + mac : mac;
}

std::string BuildHardId() {
  const std::vector<std::string> serials = ReadableDiskSerials();
  // back() on an empty vector is undefined, so having no readable disk becomes nullopt first.
  const std::optional<std::string> disk_serial =
      serials.empty() ? std::nullopt : std::optional<std::string>(serials.back());
  return JoinHardId(disk_serial, GetHardwareSerialNumber(), getNetMac());
}

bool SaveHardIdFile(const std::string& id) {
  const std::string folder = platform::desktop::ApplicationSupportDirectory();
  // An empty folder name must stop here, or the path would become "/hardid.rc" in the root.
  return !folder.empty() && SaveFileInfo(id, folder + "/" + kHardIdFileName);
}
