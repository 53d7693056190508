#include "platform/serial/serial_port.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "platform/runloop/run_loop.h"
#include "tests/platform/serial/recording_delegate.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/wait_until.h"

namespace {

using namespace std::chrono_literals;
using platform::serial::SerialPort;
using serial_test::RecordingDelegate;
using test_support::RunMainLoopUntil;

class SerialPortTest : public testing::Test {
 protected:
  SerialPortTest() {
    platform::RunLoop::Main()->BindToCurrentThread();
    port_->SetDelegate(delegate_);
  }

  struct termios DeviceAttributes() {
    const int fd = open(device_.path().c_str(), O_RDWR | O_NOCTTY);
    struct termios attributes {};
    EXPECT_EQ(tcgetattr(fd, &attributes), 0);
    close(fd);
    return attributes;
  }

  test_support::PseudoTerminal device_;
  std::shared_ptr<RecordingDelegate> delegate_ = std::make_shared<RecordingDelegate>();
  std::shared_ptr<SerialPort> port_ = std::make_shared<SerialPort>("scale", device_.path());
};

TEST_F(SerialPortTest, OpensWithTheLineSettingsAndRestoresTheOldOnesOnClose) {
  const struct termios before = DeviceAttributes();
  port_->Open();
  ASSERT_TRUE(port_->IsOpen());
  ASSERT_TRUE(RunMainLoopUntil([&] { return delegate_->Count() == 1; }));
  EXPECT_EQ(delegate_->Events()[0].what, "opened");
  EXPECT_TRUE(delegate_->Events()[0].on_main_thread);

  const struct termios open = DeviceAttributes();
  EXPECT_EQ(cfgetispeed(&open), B9600);
  EXPECT_EQ(cfgetospeed(&open), B9600);
  EXPECT_EQ(open.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_EQ(open.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
  EXPECT_EQ(open.c_cflag & (CLOCAL | CREAD), static_cast<tcflag_t>(CLOCAL | CREAD));
  EXPECT_EQ(open.c_lflag & (ECHO | ICANON | ISIG), 0u);
  EXPECT_EQ(open.c_iflag & (IXON | IXOFF | ICRNL), 0u);
  EXPECT_EQ(open.c_oflag & OPOST, 0u);
  EXPECT_NE(fcntl(port_->FileDescriptor(), F_GETFL) & O_NONBLOCK, 0);

  port_->Open();  // already open: no second event
  port_->Close();
  EXPECT_FALSE(port_->IsOpen());
  const struct termios after = DeviceAttributes();
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_cflag, before.c_cflag);
  platform::RunLoop::Main()->RunOnce(10ms);
  EXPECT_EQ(delegate_->Count(), 1u);
}

TEST_F(SerialPortTest, APortLockedBySomeoneElseFailsAtOnceOnTheCallingThread) {
  const int other = open(device_.path().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
  port_->Open();
  EXPECT_FALSE(port_->IsOpen());
  ASSERT_EQ(delegate_->Count(), 1u);
  EXPECT_EQ(delegate_->Events()[0].what, "error");
  EXPECT_TRUE(delegate_->Events()[0].on_main_thread);  // this test's thread
  EXPECT_EQ(delegate_->last_error, EWOULDBLOCK);
  platform::RunLoop::Main()->RunOnce(10ms);
  EXPECT_EQ(delegate_->Count(), 1u);
  close(other);
}

TEST_F(SerialPortTest, APollHandsOneReadToTheMainQueueAndSilenceClosesThePort) {
  port_->Open();
  ASSERT_TRUE(device_.Write("1.25kg\r\n"));
  port_->SerialPortReceived(2s);
  ASSERT_TRUE(RunMainLoopUntil([&] { return delegate_->Count() == 2; }));
  EXPECT_EQ(delegate_->Events()[1].what, "data:1.25kg\r\n");
  EXPECT_TRUE(delegate_->Events()[1].on_main_thread);

  std::thread([&] { port_->SerialPortReceived(20ms); }).join();
  EXPECT_FALSE(port_->IsOpen());
  ASSERT_EQ(delegate_->Count(), 3u);
  EXPECT_EQ(delegate_->Events()[2].what, "nothing");
  EXPECT_FALSE(delegate_->Events()[2].on_main_thread);
}

TEST_F(SerialPortTest, CloseFromAnotherThreadWakesAWaitingPoll) {
  port_->Open();
  std::thread poll([&] { port_->SerialPortReceived(60s); });
  std::this_thread::sleep_for(20ms);  // let the poll start waiting
  port_->Close();
  poll.join();  // would take a minute if the poll were not woken
  EXPECT_FALSE(port_->IsOpen());
  platform::RunLoop::Main()->RunOnce(10ms);
  for (const auto& event : delegate_->Events())
    EXPECT_EQ(event.what, "opened");
}

TEST_F(SerialPortTest, WritesReachTheDeviceAndAClosedPortRefusesThem) {
  port_->Open();
  EXPECT_TRUE(port_->SendData("P"));
  EXPECT_EQ(device_.ReadByte(), 'P');
  port_->Close();
  EXPECT_FALSE(port_->SendData("P"));
  platform::RunLoop::Main()->RunOnce(10ms);
  for (const auto& event : delegate_->Events())
    EXPECT_NE(event.what, "error");
}

TEST_F(SerialPortTest, AHangUpIsTheRemovalOfTheDevice) {
  port_->Open();
  device_.CloseMaster();
  ASSERT_TRUE(RunMainLoopUntil([&] { return delegate_->Count() == 2; }));
  EXPECT_EQ(delegate_->Events()[1].what, "removed");
  EXPECT_TRUE(delegate_->Events()[1].on_main_thread);
  EXPECT_FALSE(port_->IsOpen());
  port_->HandleRemovedFromSystem();  // told again by discovery: no second event
  platform::RunLoop::Main()->RunOnce(30ms);
  EXPECT_EQ(delegate_->Count(), 2u) << "no error for the pseudo-terminal's missing modem lines";
}

}  // namespace
