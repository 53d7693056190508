#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "platform/hardware/registry.h"
#include "services/hardware/hardware_id.h"
#include "tests/support/fake_sysfs.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace {

using test_support::FakeSysfs;

constexpr char kMac[] = "00:1b:63:aa:bb:cc";
constexpr char kMacText[] = "00-1b-63-aa-bb-cc";

// A fake tree that the readers see through the environment, as both
// executables would.
class HardwareIdTest : public testing::Test {
 protected:
  HardwareIdTest() : sysfs_(dir_.path()), root_(platform::hardware::kSysfsRootEnvironment, dir_.path()) {}

  test_support::TempDir dir_;
  FakeSysfs sysfs_;
  test_support::ScopedEnv root_;
};

struct CompositionCase {
  const char* name;
  std::function<void(FakeSysfs&)> build;
  std::string id;
};

// Names the case in test listings.
void PrintTo(const CompositionCase& c, std::ostream* os) { *os << c.name; }

class HardwareIdCompositionTest : public HardwareIdTest, public testing::WithParamInterface<CompositionCase> {};

TEST_P(HardwareIdCompositionTest, BuildsTheIdOfTheMainApplication) {
  GetParam().build(sysfs_);
  EXPECT_EQ(BuildHardId(), GetParam().id);
}

const CompositionCase kCompositionCases[] = {
    {"OneDiskWithBlanks",
     [](FakeSysfs& s) {
       s.AddDisk("sda", "ahci", "S1 23 4");
       s.SetPlatformSerial("C02X");
       s.AddInterface("eth0", 2, kMac);
     },
     std::string("S1234C02X") + kMacText},
    {"LastOfTwoDisksWins",
     [](FakeSysfs& s) {
       s.AddDisk("sda", "ahci", "FIRST");
       s.AddDisk("sdb", "ahci", "LAST");
       s.SetPlatformSerial("C02X");
       s.AddInterface("eth0", 2, kMac);
     },
     std::string("LASTC02X") + kMacText},
    {"OtherWhiteSpaceStays",
     [](FakeSysfs& s) {
       s.AddDisk("sda", "ahci", "  A\tB C");
       s.AddInterface("eth0", 2, kMac);
     },
     std::string("A\tBC") + kMacText},
    {"DiskWithoutSerialGivesNull",
     [](FakeSysfs& s) {
       s.AddDisk("sda", "ahci", std::nullopt);
       s.SetPlatformSerial("C02X");
       s.AddInterface("eth0", 2, kMac);
     },
     std::string("(null)C02X") + kMacText},
    {"NvmeOnlyGivesTheMacAlone",
     [](FakeSysfs& s) {
       s.AddDisk("nvme0n1", "nvme", "NV1");
       s.SetPlatformSerial("C02X");
       s.AddInterface("eth0", 2, kMac);
     },
     kMacText},
    {"UnreadableDiskIsSkipped",
     [](FakeSysfs& s) {
       s.AddDisk("sda", "ahci", "READ");
       s.AddDisk("sdb", "ahci", "UNREAD", false);
       s.AddInterface("eth0", 2, kMac);
     },
     std::string("READ") + kMacText},
    {"OnlyUnreadableDisksGiveTheMacAlone",
     [](FakeSysfs& s) {
       s.AddDisk("sda", "ahci", "UNREAD", false);
       s.SetPlatformSerial("C02X");
       s.AddInterface("eth0", 2, kMac);
     },
     kMacText},
    {"FailingDiskQueryGivesTheMacAlone",
     [](FakeSysfs& s) {
       s.SetPlatformSerial("C02X");
       s.AddInterface("eth0", 2, kMac);
     },
     kMacText},
    {"DiskAloneKeepsItsSerial", [](FakeSysfs& s) { s.AddDisk("sda", "ahci", "ONLY"); }, "ONLY"},
    {"NothingGivesTheEmptyText", [](FakeSysfs&) {}, ""},
};

INSTANTIATE_TEST_SUITE_P(Machines, HardwareIdCompositionTest, testing::ValuesIn(kCompositionCases),
                         [](const testing::TestParamInfo<CompositionCase>& info) { return info.param.name; });

TEST_F(HardwareIdTest, DiskSerialsKeepTheRegistryOrder) {
  sysfs_.AddDisk("sdb", "ahci", "B");
  sysfs_.AddDisk("sda", "ahci", "A");
  sysfs_.AddDisk("sdc", "ahci", std::nullopt);
  EXPECT_EQ(ReadableDiskSerials(), (std::vector<std::string>{"A", "B", "(null)"}));
}

TEST_F(HardwareIdTest, MacComesFromTheFirstEthernetInterfaceByIndex) {
  sysfs_.AddInterface("lo", 1, "00:00:00:00:00:00", 772, false);
  sysfs_.AddInterface("docker0", 2, "02:42:ac:11:00:01", 1, false);
  sysfs_.AddInterface("aaa", 5, "aa:aa:aa:aa:aa:aa");
  sysfs_.AddInterface("noaddress", 3, std::nullopt);
  sysfs_.AddInterface("zzz", 4, "00:1C:B3:09:85:15");
  EXPECT_EQ(getNetMac(), "00-1c-b3-09-85-15");
}

TEST_F(HardwareIdTest, PlatformSerialIsReadAsStored) {
  EXPECT_EQ(GetHardwareSerialNumber(), "");
  sysfs_.SetPlatformSerial("C02X Y");
  EXPECT_EQ(GetHardwareSerialNumber(), "C02X Y");
}

TEST_F(HardwareIdTest, HardIdFileHoldsTheIdWithoutLineEnd) {
  test_support::TempDir support;
  test_support::ScopedEnv data_home("XDG_DATA_HOME", support.path());
  ASSERT_TRUE(SaveHardIdFile("S1234C02X00-1b-63-aa-bb-cc"));
  EXPECT_EQ(test_support::ReadFile(support.Child("hardid.rc")), "S1234C02X00-1b-63-aa-bb-cc");
  ASSERT_TRUE(SaveHardIdFile(""));
  EXPECT_EQ(test_support::ReadFile(support.Child("hardid.rc")), "");
}

TEST_F(HardwareIdTest, HardIdFileNeedsTheApplicationSupportFolder) {
  test_support::TempDir home;
  test_support::ScopedEnv data_home("XDG_DATA_HOME", std::nullopt);
  test_support::ScopedEnv home_env("HOME", home.path());
  EXPECT_FALSE(SaveHardIdFile("id"));
  EXPECT_FALSE(test_support::FileExists(home.Child(".local/share/hardid.rc")));
}

}  // namespace
