/*
 * Points Registry at a fake sysfs tree in a temporary folder, so the answers do not depend on the
 * machine running the tests. The tree is prepared first, then queried, and the tests check which
 * odd entries lose a single value and which fail the whole query.
 */
#include <gtest/gtest.h>

#include "platform/hardware/registry.h"
#include "tests/support/fake_sysfs.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace {

using platform::hardware::Registry;

TEST(RegistryTest, RootComesFromTheEnvironmentOrTheCaller) {
  test_support::TempDir from_env, from_caller;
  test_support::FakeSysfs(from_env.path()).SetPlatformSerial("ENV");
  test_support::FakeSysfs(from_caller.path()).SetPlatformSerial("CALLER");
  test_support::ScopedEnv root(platform::hardware::kSysfsRootEnvironment, from_env.path());
  EXPECT_EQ(Registry().PlatformSerialNumber(), "ENV");
  // The variable is still set here, so this shows that a path from the caller wins over it.
  EXPECT_EQ(Registry(from_caller.path()).PlatformSerialNumber(), "CALLER");
}

TEST(RegistryTest, DiskSerialComesFromTheUnitSerialNumberPageOnly) {
  test_support::TempDir dir;
  test_support::FakeSysfs sysfs(dir.path());
  sysfs.AddDisk("sda", "ahci", " WD-1234");
  sysfs.AddDisk("sdb", "ahci", std::nullopt);
  // A page of another code is no serial number.
  test_support::WriteFile(dir.Child("block/sdb/device/vpd_pg80"), std::string("\0\x83\0\x02XY", 6));
  const auto disks = Registry(dir.path()).AhciBlockStorageDevices();
  ASSERT_TRUE(disks);
  ASSERT_EQ(disks->size(), 2u);
  EXPECT_EQ((*disks)[0].serial_number, " WD-1234");
  // The disk stays in the list and counts as readable; only its serial number is absent.
  EXPECT_TRUE((*disks)[1].properties_readable);
  EXPECT_EQ((*disks)[1].serial_number, std::nullopt);
}

TEST(RegistryTest, NoBlockFolderMeansTheQueryFails) {
  test_support::TempDir dir;
  EXPECT_EQ(Registry(dir.path()).AhciBlockStorageDevices(), std::nullopt);
}

TEST(RegistryTest, MalformedMacAddressIsNoAddress) {
  test_support::TempDir dir;
  test_support::FakeSysfs sysfs(dir.path());
  sysfs.AddInterface("eth0", 2, "00:1c:b3");
  sysfs.AddInterface("eth1", 3, "00:1c:zz:09:85:15");
  const auto interfaces = Registry(dir.path()).EthernetInterfaces();
  ASSERT_EQ(interfaces.size(), 2u);
  EXPECT_EQ(interfaces[0].bsd_name, "eth0");
  // Length is not what makes an address malformed: three pairs give three bytes, while the one
  // pair "zz" costs eth1 its whole address.
  EXPECT_EQ(interfaces[0].mac_address, (std::vector<std::uint8_t>{0x00, 0x1c, 0xb3}));
  EXPECT_EQ(interfaces[1].mac_address, std::nullopt);
}

}  // namespace
