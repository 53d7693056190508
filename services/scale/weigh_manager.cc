#include "services/scale/weigh_manager.h"

#include <utility>

#include "services/js/js_string.h"
#include "services/js/sent_to_main_exe.h"

namespace {

constexpr int kScaleBaudRate = 9600;
constexpr std::chrono::microseconds kProbeLeeway{0};
constexpr std::chrono::microseconds kRequestLeeway = std::chrono::milliseconds(5);
constexpr std::chrono::microseconds kPollLeeway = std::chrono::milliseconds(1);

}  // namespace

WeighManager* WeighManager::m_pInstance = nullptr;

WeighManager* WeighManager::shareInstance(int browser_id) {
  static std::once_flag once;
  std::call_once(once, [browser_id] {
    m_pInstance = new WeighManager(platform::serial::SerialPortManager::SharedSerialPortManager());
    m_pInstance->setIbrowerid(browser_id);
  });
  return m_pInstance;
}

WeighManager::WeighManager(platform::serial::SerialPortManager* ports, Timings timings)
    : m_ports(ports), m_timings(timings), _weigh(std::make_shared<Weigh>(this)) {
  StartCheck();
}

WeighManager::~WeighManager() {
  _weigh->DetachDelegate();
  {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_stopping = true;
    for (const auto& timer : {_checkTimer, _sendTimer, _receviceTimer}) {
      if (timer)
        timer->Cancel();
    }
    ReleaseCurrentPort();
  }
  m_timersAlive.Wait();
}

int WeighManager::ibrowerid() const {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  return _ibrowerid;
}

void WeighManager::setIbrowerid(int browser_id) {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  _ibrowerid = browser_id;
}

std::shared_ptr<platform::dispatch::TimerSource> WeighManager::StartTimer(std::chrono::microseconds period,
                                                                          std::chrono::microseconds leeway,
                                                                          platform::dispatch::Task handler) {
  auto timer = platform::dispatch::TimerSource::Create(platform::dispatch::GlobalQueue());
  m_timersAlive.Enter();
  timer->SetEventHandler(std::move(handler));
  timer->SetCancelHandler([this] { m_timersAlive.Leave(); });
  timer->SetTimer(std::chrono::microseconds::zero(), period, leeway);
  timer->Resume();
  return timer;
}

void WeighManager::StartCheck() {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  _checkTimer = StartTimer(m_timings.probe_period, kProbeLeeway, [this] { CheckTick(); });
  _bCheckSuspend = false;
}

// The mark and the suspension come before the port is opened: a port that
// cannot be opened reports at once, on this thread, and WeighFailed must
// find the timer suspended to resume it.
void WeighManager::CheckTick() {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  if (m_stopping)
    return;
  const std::vector<Port> ports = m_ports->AvailablePorts();
  if (ports.empty())
    return;
  if (++index >= static_cast<int>(ports.size()))
    index = 0;
  _bCheckSuspend = true;
  _checkTimer->Suspend();
  CheckPort(ports[index]);
}

void WeighManager::CheckPort(const Port& port) {
  _curPort = port;
  port->SetBaudRate(kScaleBaudRate);
  port->SetDelegate(_weigh);
  port->Open();
}

void WeighManager::PollTick() {
  Port port;
  {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (m_stopping)
      return;
    port = _curPort;
  }
  if (port)
    port->SerialPortReceived(m_timings.silence);
}

void WeighManager::sendOnce() {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  if (!m_stopping && _status == 1 && _curPort)
    _curPort->SendData(std::string(1, ScaleRequestByte));
}

void WeighManager::StartRecevice() {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  if (!_receviceTimer)
    StartRecevicing();
}

// The poll timer runs to the end; while no port is open each tick returns
// at once.
void WeighManager::StartRecevicing() {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  _receviceTimer = StartTimer(m_timings.poll_period, kPollLeeway, [this] { PollTick(); });
}

void WeighManager::StartSending() {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  if (!_sendTimer && !m_stopping)
    _sendTimer = StartTimer(m_timings.request_period, kRequestLeeway, [this] { sendOnce(); });
}

void WeighManager::StopSending() {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  if (_sendTimer) {
    _sendTimer->Cancel();
    _sendTimer.reset();
  }
}

void WeighManager::RemovePort(const std::string& port_name) {
  for (const Port& port : m_ports->AvailablePorts()) {
    if (port->name() == port_name)
      m_ports->RemoveAvailablePort(port);
  }
}

void WeighManager::ReleaseCurrentPort() {
  if (!_curPort)
    return;
  _curPort->Close();
  _curPort->SetDelegate({});
  _curPort.reset();
}

void WeighManager::WeighOpened(const std::string&) {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  _status = 1;
  sendOnce();
  StartRecevice();
}

void WeighManager::WeighSuccess(const std::optional<std::string>& text) {
  int browser_id;
  {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    StartSending();
    browser_id = _ibrowerid;
  }
  if (text)
    SentToMainExe("RecevieWeigh('" + client::EscapeJsString(*text, '\'') + "');", browser_id);
}

// An error leaves the port closed: left open, it would keep its lock and a
// lone scale could never be opened again until it is re-plugged.
void WeighManager::WeighFailed() {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  StopSending();
  if (!_bCheckSuspend)
    return;
  ReleaseCurrentPort();
  _status = 0;
  _bCheckSuspend = false;
  if (!m_stopping)
    _checkTimer->Resume();
}

void WeighManager::WeighDimissOpen(const std::string& port_name) {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  RemovePort(port_name);
  WeighFailed();
}

bool WeighManager::IsTrying(const std::string& port_name) const {
  return _bCheckSuspend && _curPort && _curPort->name() == port_name;
}

// The poll closes a silent port before it reports, so a report that finds
// the port open again (a new probe has opened it), or another port tried,
// or none (an error report came first and closed it), is one whose port has
// had its outcome already. The next tick advances the index first, so
// probing goes on at position 1 of the shortened list.
void WeighManager::WeighNothing(const std::string& port_name) {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  if (!IsTrying(port_name) || _curPort->IsOpen())
    return;
  RemovePort(port_name);
  index = 0;
  WeighFailed();
}
