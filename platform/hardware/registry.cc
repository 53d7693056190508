/*
 * Reads hardware identity from a sysfs tree: the machine's serial number, the disks behind AHCI
 * controllers and the Ethernet interfaces that have a device. Every query reads the files afresh
 * below root_, which is fixed at construction, so a Registry holds no other state. Missing data
 * comes back as an empty value or nullopt instead of an exception of its own.
 */
#include "platform/hardware/registry.h"

#include <dirent.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <utility>

namespace platform::hardware {
namespace {

constexpr char kDefaultRoot[] = "/sys";
constexpr char kAhciDriver[] = "ahci";
constexpr unsigned char kUnitSerialNumberPage = 0x80;
constexpr int kEthernetType = 1;

struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};

std::string RootFromEnvironment() {
  const char* root = std::getenv(kSysfsRootEnvironment);
  // An unset, empty or relative value falls back to the default root; a path must start with a
  // slash to be used.
  return root && root[0] == '/' ? root : kDefaultRoot;
}

std::optional<std::string> ReadAttribute(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file.is_open())
    return std::nullopt;
  std::ostringstream content;
  // Inserting an empty file sets the fail bit on content, not on file, so an empty attribute
  // yields an empty string while one that cannot be opened yields nullopt.
  content << file.rdbuf();
  if (file.bad())
    return std::nullopt;
  return content.str();
}

// A sysfs text attribute: up to its first NUL or line end.
std::optional<std::string> ReadTextAttribute(const std::string& path) {
  std::optional<std::string> text = ReadAttribute(path);
  if (text)
    text->resize(std::min(text->find('\0'), text->find('\n')));
  return text;
}

std::optional<std::vector<std::string>> SortedEntries(const std::string& folder) {
  std::unique_ptr<DIR, DirCloser> dir(opendir(folder.c_str()));
  if (!dir)
    return std::nullopt;
  std::vector<std::string> names;
  while (const dirent* entry = readdir(dir.get())) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..")
      names.push_back(name);
  }
  // readdir promises no order; sorting makes the results repeatable from call to call.
  std::sort(names.begin(), names.end());
  return names;
}

// Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole path is returned.
std::string Basename(const std::string& path) { return path.substr(path.rfind('/') + 1); }

std::string RealPath(const std::string& path) {
  char resolved[PATH_MAX];
  return realpath(path.c_str(), resolved) ? resolved : std::string();
}

bool DrivenBy(const std::string& device_folder, const std::string& driver) {
  char target[PATH_MAX];
  // readlink does not terminate its result, so the string is built from the returned length. A
  // device without a driver link gives -1 and counts as not driven.
  const ssize_t length = readlink((device_folder + "/driver").c_str(), target, sizeof(target) - 1);
  return length > 0 && Basename(std::string(target, static_cast<size_t>(length))) == driver;
}

// Whether a device between the block device and the root of the tree is an
// AHCI host controller.
bool IsBehindAhciHost(const std::string& block_device, const std::string& real_root) {
  // The entry under /block is a link, and its resolved path spells out the chain of parent
  // devices. From /sys/devices/pci0000:00/0000:00:1f.2/ata1/host0 the loop drops ata1/host0 part
  // by part until it reaches the PCI device, whose driver link ends in ahci. A path that cannot be
  // resolved is empty and gives false.
  std::string folder = RealPath(block_device);
  while (folder.size() > real_root.size() && folder.compare(0, real_root.size(), real_root) == 0) {
    if (DrivenBy(folder, kAhciDriver))
      return true;
    folder.resize(folder.rfind('/'));
  }
  return false;
}

// The page is a four-byte header (the page code, a reserved byte and the
// big-endian length) followed by the serial number's text.
std::optional<std::string> UnitSerialNumber(const std::string& device_folder) {
  const std::optional<std::string> page = ReadAttribute(device_folder + "/vpd_pg80");
  if (!page || page->size() < 4 || static_cast<unsigned char>((*page)[1]) != kUnitSerialNumberPage)
    return std::nullopt;
  // The casts keep bytes of 0x80 and more from turning negative. Bytes 0x00 0x14 give a length of
  // 20; substr cuts a length that runs past the end of the page.
  const size_t length = static_cast<unsigned char>((*page)[2]) << 8 | static_cast<unsigned char>((*page)[3]);
  std::string serial = page->substr(4, length);
  // Cuts at the first NUL; without one, find gives npos and the size wins.
  serial.resize(std::min(serial.size(), serial.find('\0')));
  return serial;
}

BlockStorageDevice ReadBlockStorageDevice(const std::string& block_device) {
  BlockStorageDevice device;
  const std::string device_folder = block_device + "/device";
  std::unique_ptr<DIR, DirCloser> dir(opendir(device_folder.c_str()));
  // Tells a device folder that cannot be opened from one that opens but has no usable serial
  // number page.
  device.properties_readable = dir != nullptr;
  if (device.properties_readable)
    device.serial_number = UnitSerialNumber(device_folder);
  return device;
}

// "00:1c:b3:09:85:15" as bytes; none unless every part is two hex digits.
std::optional<std::vector<std::uint8_t>> ParseMacAddress(const std::string& text) {
  std::vector<std::uint8_t> bytes;
  // Each step covers two digits and a separator. For "00:1c", at 0 reads 00 and checks the colon
  // at 2; at 3 reads 1c, and no separator is needed as the text ends there.
  for (size_t at = 0; at < text.size(); at += 3) {
    const std::string part = text.substr(at, 2);
    // The digits are checked first because stoi would also accept a sign or a leading space, and
    // throws when it finds no number.
    if (part.size() != 2 || !std::isxdigit(static_cast<unsigned char>(part[0])) ||
        !std::isxdigit(static_cast<unsigned char>(part[1])) || (at + 2 < text.size() && text[at + 2] != ':'))
      return std::nullopt;
    bytes.push_back(static_cast<std::uint8_t>(std::stoi(part, nullptr, 16)));
  }
  if (bytes.empty())
    return std::nullopt;
  return bytes;
}

std::optional<int> ReadInt(const std::string& path) {
  const std::optional<std::string> text = ReadTextAttribute(path);
  // Empty text is refused here, since strtol would turn it into 0 with end at the terminator and
  // so pass the check below.
  if (!text || text->empty())
    return std::nullopt;
  char* end = nullptr;
  const long value = std::strtol(text->c_str(), &end, 10);
  if (*end != '\0' || value < INT_MIN || value > INT_MAX)
    return std::nullopt;
  return static_cast<int>(value);
}

}  // namespace

Registry::Registry() : root_(RootFromEnvironment()) {}

Registry::Registry(std::string sysfs_root) : root_(std::move(sysfs_root)) {}

std::string Registry::PlatformSerialNumber() const {
  return ReadTextAttribute(root_ + "/class/dmi/id/product_serial").value_or(std::string());
}

std::optional<std::vector<BlockStorageDevice>> Registry::AhciBlockStorageDevices() const {
  const std::string block_folder = root_ + "/block";
  const std::optional<std::vector<std::string>> names = SortedEntries(block_folder);
  // Nullopt means the block folder could not be listed; an empty vector means it was listed and no
  // disk is behind an AHCI host.
  if (!names)
    return std::nullopt;
  // Resolved because the walk compares it with resolved device paths; a root reached through a
  // link would otherwise not match as a prefix.
  const std::string real_root = RealPath(root_);
  std::vector<BlockStorageDevice> devices;
  for (const std::string& name : *names) {
    const std::string block_device = block_folder + "/" + name;
    if (IsBehindAhciHost(block_device, real_root))
      devices.push_back(ReadBlockStorageDevice(block_device));
  }
  return devices;
}

std::vector<EthernetInterface> Registry::EthernetInterfaces() const {
  const std::string net_folder = root_ + "/class/net";
  std::vector<std::pair<int, EthernetInterface>> indexed;
  for (const std::string& name : SortedEntries(net_folder).value_or(std::vector<std::string>())) {
    const std::string interface = net_folder + "/" + name;
    const std::optional<int> index = ReadInt(interface + "/ifindex");
    // An unreadable type compares unequal to 1 and is skipped as well. Virtual interfaces such as
    // bridges can have the Ethernet type but no device entry, which is what the access test
    // filters out.
    if (!index || ReadInt(interface + "/type") != kEthernetType || access((interface + "/device").c_str(), F_OK) != 0)
      continue;
    std::optional<std::string> address = ReadTextAttribute(interface + "/address");
    // An interface with a missing or malformed address is still listed, without the address.
    indexed.push_back({*index, {name, address ? ParseMacAddress(*address) : std::nullopt}});
  }
  // Orders by interface index, so 10 follows 2, which sorting the names as text would not ensure.
  // Equal indexes keep the name order of SortedEntries.
  std::stable_sort(indexed.begin(), indexed.end(),
                   [](const auto& left, const auto& right) { return left.first < right.first; });
  std::vector<EthernetInterface> interfaces;
  for (auto& entry : indexed)
    interfaces.push_back(std::move(entry.second));
  return interfaces;
}

}  // namespace platform::hardware
