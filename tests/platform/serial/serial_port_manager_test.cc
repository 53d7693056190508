/*
 * Checks how serial ports are found and tracked, without real hardware. A temporary directory
 * stands in for sysfs, a list the test edits stands in for the devices present, and a pseudo
 * terminal serves as the port that gets opened. The manager rescans its source every 5 ms, so the
 * tests change the list and then wait for the ports or the delegate's events to follow.
 */
#include "platform/serial/serial_port_manager.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/runloop/run_loop.h"
#include "tests/platform/serial/device_list.h"
#include "tests/platform/serial/recording_delegate.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"

namespace {

using namespace std::chrono_literals;
using platform::serial::PortInfo;
using platform::serial::SerialPort;
using platform::serial::SerialPortManager;
using test_support::RunMainLoopUntil;
using test_support::WaitUntil;

TEST(SysfsSerialPortsTest, ListsTtysWithADeviceLessUnknownUarts) {
  test_support::TempDir sysfs;
  namespace fs = std::filesystem;
  const fs::path tty = fs::path(sysfs.path()) / "class" / "tty";
  const fs::path devices = fs::path(sysfs.path()) / "devices";
  fs::create_directories(devices);
  // Only tty0 gets no device link below, so it is left out. ttyS0 has one but its type is 0, the
  // unknown UART. ttyS1 with type 4 stays, as do the two without a type file, which leaves three,
  // sorted by name.
  for (const char* name : {"ttyUSB0", "tty0", "ttyS0", "ttyS1", "ttyACM0"})
    fs::create_directories(tty / name);
  for (const char* name : {"ttyUSB0", "ttyS0", "ttyS1", "ttyACM0"})
    fs::create_directory_symlink(devices, tty / name / "device");
  test_support::WriteFile((tty / "ttyS0" / "type").string(), "0\n");
  test_support::WriteFile((tty / "ttyS1" / "type").string(), "4\n");

  const std::vector<PortInfo> ports = platform::serial::SysfsSerialPorts(sysfs.path(), "/dev");
  ASSERT_EQ(ports.size(), 3u);
  EXPECT_EQ(ports[0].name, "ttyACM0");
  EXPECT_EQ(ports[0].path, "/dev/ttyACM0");
  EXPECT_EQ(ports[1].name, "ttyS1");
  EXPECT_EQ(ports[2].name, "ttyUSB0");
  // A missing tree gives an empty list and no error.
  EXPECT_TRUE(platform::serial::SysfsSerialPorts(sysfs.Child("missing")).empty());
}

std::vector<std::string> Names(const std::vector<std::shared_ptr<SerialPort>>& ports) {
  std::vector<std::string> names;
  for (const auto& port : ports)
    names.push_back(port->name());
  return names;
}

TEST(SerialPortManagerTest, KeepsTheListCurrentAndAPortTakenOffComesBackOnlyWhenReplugged) {
  serial_test::DeviceList devices;
  devices.Set({{"a", "/dev/null-a"}, {"b", "/dev/null-b"}});
  // The source refers to devices, which is declared first so that it outlives the manager.
  SerialPortManager manager([&] { return devices.Get(); }, 5ms);
  EXPECT_EQ(Names(manager.AvailablePorts()), (std::vector<std::string>{"a", "b"}));

  devices.Set({{"b", "/dev/null-b"}, {"c", "/dev/null-c"}});
  ASSERT_TRUE(WaitUntil([&] { return Names(manager.AvailablePorts()) == std::vector<std::string>{"b", "c"}; }));

  const std::shared_ptr<SerialPort> b = manager.AvailablePorts()[0];
  // The device is still in the source, so the rescans during the sleep would bring it back if the
  // manager didn't remember the removal.
  manager.RemoveAvailablePort(b);
  std::this_thread::sleep_for(30ms);  // several rescans
  EXPECT_EQ(Names(manager.AvailablePorts()), (std::vector<std::string>{"c"}));

  devices.Set({{"c", "/dev/null-c"}});
  // A scan must see the list without b before b can count as replugged.
  std::this_thread::sleep_for(30ms);
  devices.Set({{"c", "/dev/null-c"}, {"b", "/dev/null-b"}});
  // The ports follow the order of the source, so the replugged one comes last.
  ASSERT_TRUE(WaitUntil([&] { return Names(manager.AvailablePorts()) == std::vector<std::string>{"c", "b"}; }));
  // The old port is still held here, so the new one can't reuse its address.
  EXPECT_NE(manager.AvailablePorts()[1], b) << "a replugged device is a new port";
}

TEST(SerialPortManagerTest, AnOpenPortWhoseDeviceGoesAwayIsClosedAndReportsItsRemoval) {
  platform::RunLoop::Main()->BindToCurrentThread();
  test_support::PseudoTerminal device;
  serial_test::DeviceList devices;
  devices.Set({{"scale", device.path()}});
  SerialPortManager manager([&] { return devices.Get(); }, 5ms);
  const std::shared_ptr<SerialPort> port = manager.AvailablePorts().at(0);
  auto delegate = std::make_shared<serial_test::RecordingDelegate>();
  port->SetDelegate(delegate);
  port->Open();
  ASSERT_TRUE(port->IsOpen());

  devices.Set({});
  // Runs the main loop until two events have come, the opening and then the removal at index 1.
  ASSERT_TRUE(RunMainLoopUntil([&] { return delegate->Count() == 2; }));
  EXPECT_EQ(delegate->Events()[1].what, "removed");
  EXPECT_FALSE(port->IsOpen());
  EXPECT_TRUE(manager.AvailablePorts().empty());
}

}  // namespace
