// One renderer process (the helper executable, or a thread for tests) and
// the channel to it. Messages from the renderer reach the delegate on the UI
// thread.
#pragma once

#include <sys/types.h>

#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "include/base/cef_ref_counted.h"
#include "include/internal/cef_window_info.h"
#include "platform/framework/ipc/channel.h"

namespace cef_engine {

class RendererHost : public CefBaseRefCounted, public ipc::Channel::Delegate {
 public:
  class Delegate {
   public:
    virtual ~Delegate() = default;
    // UI thread.
    virtual void OnRendererMessage(const ipc::Message& message) = 0;
    // UI thread; the renderer ended without being asked to.
    virtual void OnRendererTerminated(cef_termination_status_t status) = 0;
  };

  // Runs a renderer over `fd` in this process instead of starting the
  // helper executable (tests).
  using InProcessRunner = std::function<void(int fd)>;
  static void SetInProcessRunner(InProcessRunner runner);

  // UI thread. `delegate` must stay valid until Close().
  explicit RendererHost(Delegate* delegate);

  // Starts the renderer; false when it could not be started.
  bool Launch(const std::string& helper_path);
  // Any thread.
  bool Send(const ipc::Message& message);
  // UI thread. Closes the channel, waits for the renderer to end and
  // detaches the delegate. Must be called before the last reference goes.
  void Close();

  pid_t pid() const { return pid_; }

 private:
  ~RendererHost() override;

  // ipc::Channel::Delegate, on the channel's reader thread.
  void OnMessageReceived(ipc::Message message) override;
  void OnChannelClosed() override;

  void DeliverOnUiThread(const ipc::Message& message);
  void HandleChannelClosed();
  cef_termination_status_t WaitForChild(bool may_kill);

  Delegate* delegate_;  // UI thread; null after Close().
  std::unique_ptr<ipc::Channel> channel_;
  std::mutex channel_mutex_;
  std::thread in_process_renderer_;
  pid_t pid_ = -1;

  IMPLEMENT_REFCOUNTING(RendererHost);
};

}  // namespace cef_engine
