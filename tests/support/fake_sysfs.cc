/*
 * Builds the folders, attribute files and symlinks of a small sysfs tree under the root. A disk's
 * real folder sits below its controller, and an entry in the block folder links to it, so a reader
 * can walk from a disk's name up to its driver. Values given as nullopt leave their file out.
 */
#include "tests/support/fake_sysfs.h"

#include <unistd.h>

#include <filesystem>

#include "tests/support/temp_dir.h"

namespace test_support {
namespace {

namespace fs = std::filesystem;

void WriteAttribute(const std::string& path, const std::string& content) {
  fs::create_directories(fs::path(path).parent_path());
  WriteFile(path, content);
}

std::string ControllerFolder(const std::string& root, const std::string& driver) {
  // Only "ahci" gets the first address; other drivers share the second.
  const std::string controller = root + "/devices/pci0000:00/" + (driver == "ahci" ? "0000:00:17.0" : "0000:01:00.0");
  const std::string link = controller + "/driver";
  if (!FileExists(link)) {
    fs::create_directories(controller);
    // Three levels above the controller folder is the root, so the target reads as
    // bus/pci/drivers/ and the driver's name below it.
    fs::create_symlink("../../../bus/pci/drivers/" + driver, link);
  }
  return controller;
}

std::string UnitSerialNumberPage(const std::string& serial) {
  // A four-byte header whose last two bytes hold the length, high byte first: 20 characters give
  // 0x00 0x14. The list form keeps the leading zero byte, which would end a string literal.
  std::string page = {'\0', '\x80', static_cast<char>(serial.size() >> 8), static_cast<char>(serial.size() & 0xff)};
  return page + serial;
}

}  // namespace

void FakeSysfs::SetPlatformSerial(const std::string& serial) {
  WriteAttribute(root_ + "/class/dmi/id/product_serial", serial + "\n");
}

void FakeSysfs::AddDisk(const std::string& name, const std::string& driver, std::optional<std::string> serial,
                        bool readable) {
  // The number keeps disks on one controller apart: the first lands in
  // ata0/host0/target0:0:0/0:0:0:0.
  const std::string n = std::to_string(next_disk_++);
  const std::string device = ControllerFolder(root_, driver) + "/ata" + n + "/host" + n + "/target" + n + ":0:0/" + n +
                             ":0:0:0";
  const std::string block_device = device + "/block/" + name;
  fs::create_directories(block_device);
  if (serial)
    WriteAttribute(device + "/vpd_pg80", UnitSerialNumberPage(*serial));
  // From block/sda, two levels up is the device folder that holds vpd_pg80.
  if (readable)
    fs::create_symlink("../..", block_device + "/device");
  fs::create_directories(BlockFolder());
  // The target is stored as written, so the root has to be absolute for this link to resolve.
  fs::create_symlink(block_device, BlockFolder() + "/" + name);
}

void FakeSysfs::AddInterface(const std::string& name, int ifindex, std::optional<std::string> mac, int type,
                             bool has_device) {
  const std::string interface = root_ + "/class/net/" + name;
  WriteAttribute(interface + "/ifindex", std::to_string(ifindex) + "\n");
  WriteAttribute(interface + "/type", std::to_string(type) + "\n");
  if (mac)
    WriteAttribute(interface + "/address", *mac + "\n");
  if (has_device)
    fs::create_directories(interface + "/device");
}

}  // namespace test_support
