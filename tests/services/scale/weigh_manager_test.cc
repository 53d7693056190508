#include "services/scale/weigh_manager.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "tests/platform/serial/device_list.h"
#include "tests/shell/window/window_road_fixture.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/wait_until.h"

namespace {

using namespace std::chrono_literals;
using platform::serial::PortInfo;
using Clock = std::chrono::steady_clock;

// A scale on the master side of a pseudo-terminal: it answers each request
// byte with the next of its replies (the last one again once they run out),
// or stays silent when it has none.
class ScriptedScale {
 public:
  explicit ScriptedScale(std::vector<std::string> replies = {}) : replies_(std::move(replies)) {
    thread_ = std::thread([this] { Serve(); });
  }
  ~ScriptedScale() {
    stop_ = true;
    thread_.join();
  }

  const std::string& path() const { return device_.path(); }
  PortInfo info(const std::string& name) const { return {name, device_.path()}; }
  std::vector<Clock::time_point> Requests() {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
  }
  size_t RequestCount() { return Requests().size(); }
  void Unplug() {
    std::lock_guard<std::mutex> lock(mutex_);
    device_.CloseMaster();
  }

 private:
  void Serve() {
    while (!stop_) {
      std::lock_guard<std::mutex> lock(mutex_);
      const int byte = device_.ReadByte(5ms);
      // While the port is closed the terminal echoes what the scale sent.
      if (byte != 'P')
        continue;
      requests_.push_back(Clock::now());
      if (!replies_.empty())
        device_.Write(replies_[std::min(requests_.size(), replies_.size()) - 1]);
    }
  }

  test_support::PseudoTerminal device_;
  const std::vector<std::string> replies_;
  std::mutex mutex_;
  std::vector<Clock::time_point> requests_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// The scale with a real root window whose page receives the weights.
class WeighManagerTest : public window_road_test::WindowRoadTest {
 protected:
  static WeighManager::Timings ShortTimings() {
    WeighManager::Timings timings;
    timings.probe_period = 50ms;
    timings.request_period = 100ms;
    timings.poll_period = 10ms;
    timings.silence = 300ms;
    return timings;
  }

  void SetUp() override {
    WindowRoadTest::SetUp();
    page_ = OpenPage();
  }
  void TearDown() override {
    scale_.reset();
    ports_.reset();
    page_ = nullptr;
    WindowRoadTest::TearDown();
  }

  void Start(std::vector<PortInfo> devices) {
    devices_.Set(std::move(devices));
    ports_ = std::make_unique<platform::serial::SerialPortManager>([this] { return devices_.Get(); }, 5ms);
    scale_ = std::make_unique<WeighManager>(ports_.get(), ShortTimings());
    scale_->setIbrowerid(page_->GetBrowser()->GetIdentifier());
  }

  bool WaitForStatements(size_t count) {
    return test_support::RunMainLoopUntil([&] { return Statements().size() >= count; });
  }
  // The weights the page has been given so far, as the page got them.
  std::vector<std::string> Statements() {
    std::vector<std::string> weights;
    for (const std::string& call : PageCalls(page_)) {
      if (call.rfind("RecevieWeigh(", 0) == 0)
        weights.push_back(call);
    }
    return weights;
  }
  std::vector<std::string> AvailableNames() {
    std::vector<std::string> names;
    for (const auto& port : ports_->AvailablePorts())
      names.push_back(port->name());
    return names;
  }

  scoped_refptr<client::RootWindow> page_;
  serial_test::DeviceList devices_;
  std::unique_ptr<platform::serial::SerialPortManager> ports_;
  std::unique_ptr<WeighManager> scale_;
};

TEST_F(WeighManagerTest, EveryAnswerReachesThePageAndRequestsComeOncePerPeriod) {
  ScriptedScale device({"ST,+0001.25kg'\\\r\n"});
  Start({device.info("scale")});
  ASSERT_TRUE(WaitForStatements(4));
  for (const std::string& statement : Statements())
    EXPECT_EQ(statement, R"(RecevieWeigh("ST,+0001.25kg'\\\r\n"))");

  // One request when the port opens, one when the request timer starts with
  // the first answer, then one per period (never more often, however late
  // a single one comes).
  const std::vector<Clock::time_point> requests = device.Requests();
  ASSERT_GE(requests.size(), 4u);
  const auto periods = (requests.back() - requests[1]) / 100ms;
  EXPECT_LE(static_cast<long>(requests.size()) - 2, periods + 1);
}

TEST_F(WeighManagerTest, ASilentPortIsClosedAndDroppedAndTheNextPortIsProbed) {
  ScriptedScale silent;
  ScriptedScale device({"2.00kg"});
  Start({silent.info("silent"), device.info("scale")});
  ASSERT_TRUE(WaitForStatements(1));
  EXPECT_EQ(Statements()[0], R"(RecevieWeigh("2.00kg"))");
  EXPECT_EQ(silent.RequestCount(), 1u);
  EXPECT_EQ(AvailableNames(), (std::vector<std::string>{"scale"}));
}

TEST_F(WeighManagerTest, AnswersThatAreNotUtf8AreDroppedAndTheScaleIsAskedAgain) {
  ScriptedScale device({"\xFF\xFE", "3.50kg"});
  Start({device.info("scale")});
  ASSERT_TRUE(WaitForStatements(1));
  EXPECT_EQ(Statements()[0], R"(RecevieWeigh("3.50kg"))");
}

TEST_F(WeighManagerTest, APortLockedBySomeoneElseIsSkipped) {
  ScriptedScale locked({"9.99kg"});
  ScriptedScale device({"1.00kg"});
  const int holder = open(locked.path().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_EQ(flock(holder, LOCK_EX | LOCK_NB), 0);
  Start({locked.info("locked"), device.info("scale")});
  ASSERT_TRUE(WaitForStatements(2));
  for (const std::string& statement : Statements())
    EXPECT_EQ(statement, R"(RecevieWeigh("1.00kg"))");
  EXPECT_EQ(locked.RequestCount(), 0u);
  close(holder);
}

TEST_F(WeighManagerTest, AnUnpluggedScaleIsDroppedAndProbingFindsTheNextOne) {
  auto first = std::make_unique<ScriptedScale>(std::vector<std::string>{"first"});
  Start({first->info("first")});
  ASSERT_TRUE(WaitForStatements(1));

  ScriptedScale second({"second"});
  first->Unplug();
  devices_.Set({second.info("second")});
  ASSERT_TRUE(test_support::RunMainLoopUntil([&] { const auto weights = Statements(); return !weights.empty() && weights.back() == R"(RecevieWeigh("second"))"; }));
  EXPECT_EQ(AvailableNames(), (std::vector<std::string>{"second"}));
}

TEST_F(WeighManagerTest, AnErrorOnTheOnlyPortClosesItAndTheScaleIsFoundAgain) {
  ScriptedScale device({"4.00kg"});
  Start({device.info("scale")});
  ASSERT_TRUE(WaitForStatements(1));
  scale_->WeighFailed();  // as the port reports an error
  const size_t before = Statements().size();
  // Left open, the port would get no more requests and be dropped as silent.
  ASSERT_TRUE(WaitForStatements(before + 3));
  EXPECT_EQ(AvailableNames(), (std::vector<std::string>{"scale"}));
}

// A poll's "nothing received" that comes late, after an error report has
// already closed the port or a new probe has opened it again, belongs to no
// port any more: it must neither drop the port nor close the open one.
TEST_F(WeighManagerTest, ALateSilenceReportLeavesTheOpenOrFailedPortAlone) {
  ScriptedScale device({"4.00kg"});
  Start({device.info("scale")});
  ASSERT_TRUE(WaitForStatements(1));
  scale_->WeighNothing("scale");  // while the port is open and answering
  size_t before = Statements().size();
  ASSERT_TRUE(WaitForStatements(before + 3));

  scale_->WeighFailed();  // an error report closes the port...
  scale_->WeighNothing("scale");  // ...and the poll's report comes after it
  before = Statements().size();
  ASSERT_TRUE(WaitForStatements(before + 3));
  EXPECT_EQ(AvailableNames(), (std::vector<std::string>{"scale"}));
}

}  // namespace
