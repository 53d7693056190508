#include "platform/framework/engine/renderer_host.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "include/base/cef_logging.h"
#include "include/wrapper/cef_closure_task.h"
#include "platform/framework/ipc/protocol.h"

extern char** environ;

namespace cef_engine {
namespace {

// The renderer's end of the socket inside the helper process.
constexpr int kChildFd = 3;

std::mutex g_runner_mutex;
RendererHost::InProcessRunner g_in_process_runner;

RendererHost::InProcessRunner InProcessRunnerCopy() {
  std::lock_guard<std::mutex> lock(g_runner_mutex);
  return g_in_process_runner;
}

pid_t SpawnHelper(const std::string& helper_path, int child_fd) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // dup2 onto a fixed number also clears close-on-exec for the child.
  posix_spawn_file_actions_adddup2(&actions, child_fd, kChildFd);
  // The renderer gets its standard streams and its socket, nothing else:
  // a descriptor that leaked in (a library's listening socket) would hold
  // the browser process's resources open after it has let go of them.
  posix_spawn_file_actions_addclosefrom_np(&actions, kChildFd + 1);
  const std::string fd_switch = std::string("--") + ipc::kRendererFdSwitch + "=" + std::to_string(kChildFd);
  std::vector<std::string> args = {helper_path, "--type=renderer", fd_switch};
  std::vector<char*> argv;
  for (auto& arg : args)
    argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int error = posix_spawn(&pid, helper_path.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return error == 0 ? pid : -1;
}

}  // namespace

void RendererHost::SetInProcessRunner(InProcessRunner runner) {
  std::lock_guard<std::mutex> lock(g_runner_mutex);
  g_in_process_runner = std::move(runner);
}

RendererHost::RendererHost(Delegate* delegate) : delegate_(delegate) {}

RendererHost::~RendererHost() = default;

bool RendererHost::Launch(const std::string& helper_path) {
  int fds[2];
  if (!ipc::CreateSocketPair(fds))
    return false;
  if (InProcessRunner runner = InProcessRunnerCopy()) {
    const int renderer_fd = fds[1];
    in_process_renderer_ = std::thread([runner, renderer_fd] { runner(renderer_fd); });
  } else {
    pid_ = SpawnHelper(helper_path, fds[1]);
    close(fds[1]);
    if (pid_ < 0) {
      LOG(ERROR) << "cannot start the renderer " << helper_path;
      close(fds[0]);
      return false;
    }
  }
  std::lock_guard<std::mutex> lock(channel_mutex_);
  channel_ = std::make_unique<ipc::Channel>(fds[0], this);
  channel_->Start();
  return true;
}

bool RendererHost::Send(const ipc::Message& message) {
  std::lock_guard<std::mutex> lock(channel_mutex_);
  return channel_ && channel_->Send(message);
}

void RendererHost::Close() {
  delegate_ = nullptr;
  std::unique_ptr<ipc::Channel> channel;
  {
    std::lock_guard<std::mutex> lock(channel_mutex_);
    channel.swap(channel_);
  }
  channel.reset();  // The renderer sees the socket close and ends.
  if (in_process_renderer_.joinable())
    in_process_renderer_.join();
  WaitForChild(true);
}

void RendererHost::OnMessageReceived(ipc::Message message) {
  scoped_refptr<RendererHost> self(this);
  CefPostTask(TID_UI, base::Closure([self, message] { self->DeliverOnUiThread(message); }));
}

void RendererHost::OnChannelClosed() {
  scoped_refptr<RendererHost> self(this);
  CefPostTask(TID_UI, base::Closure([self] { self->HandleChannelClosed(); }));
}

void RendererHost::DeliverOnUiThread(const ipc::Message& message) {
  if (delegate_)
    delegate_->OnRendererMessage(message);
}

void RendererHost::HandleChannelClosed() {
  if (!delegate_)
    return;  // Closed on purpose.
  const cef_termination_status_t status = WaitForChild(false);
  if (delegate_)
    delegate_->OnRendererTerminated(status);
}

cef_termination_status_t RendererHost::WaitForChild(bool may_kill) {
  if (pid_ < 0)
    return TS_PROCESS_CRASHED;
  int status = 0;
  pid_t done = 0;
  // A renderer ends by itself once its socket closes; one that does not is
  // ended after a short grace period.
  for (int attempt = 0; attempt < 200 && (done = waitpid(pid_, &status, WNOHANG)) == 0; ++attempt)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (done == 0 && may_kill) {
    kill(pid_, SIGKILL);
    done = waitpid(pid_, &status, 0);
  }
  if (done == pid_)
    pid_ = -1;
  if (done > 0 && WIFSIGNALED(status))
    return WTERMSIG(status) == SIGKILL || WTERMSIG(status) == SIGTERM ? TS_PROCESS_WAS_KILLED : TS_PROCESS_CRASHED;
  return done > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? TS_ABNORMAL_TERMINATION : TS_PROCESS_CRASHED;
}

}  // namespace cef_engine
