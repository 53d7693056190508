// A sysfs tree in a folder, laid out as the kernel lays out the parts the
// hardware registry reads: DMI product serial, block devices behind their
// host controllers, network interfaces.
#pragma once

#include <optional>
#include <string>

namespace test_support {

class FakeSysfs {
 public:
  // Builds under `root`, which must exist.
  explicit FakeSysfs(std::string root) : root_(std::move(root)) {}

  const std::string& root() const { return root_; }

  void SetPlatformSerial(const std::string& serial);
  // A whole disk `name` (sda, nvme0n1) behind a controller driven by
  // `driver` ("ahci", "nvme"). `serial` goes into its vital product data;
  // an unreadable disk has no device folder.
  void AddDisk(const std::string& name, const std::string& driver, std::optional<std::string> serial,
               bool readable = true);
  // A network interface; `mac` like "00:1c:b3:09:85:15", none for an
  // address that cannot be read. Type 1 is Ethernet; virtual interfaces
  // have no device.
  void AddInterface(const std::string& name, int ifindex, std::optional<std::string> mac, int type = 1,
                    bool has_device = true);
  // The folder of block devices, so that a test can take it away.
  std::string BlockFolder() const { return root_ + "/block"; }

 private:
  std::string root_;
  int next_disk_ = 0;
};

}  // namespace test_support
