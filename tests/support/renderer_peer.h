// Plays the browser process for one renderer, over the renderer's real
// socket protocol: the renderer runs in this process on a thread of its own,
// or as the helper executable. It answers the renderer's script fetches and
// dialogs and records every message the renderer sends.
#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "include/cef_app.h"
#include "platform/framework/ipc/channel.h"

namespace test_support {

class RendererPeer : public ipc::Channel::Delegate {
 public:
  using Observer = std::function<void(const ipc::Message& message)>;
  using CloseObserver = std::function<void()>;

  static std::unique_ptr<RendererPeer> StartInProcess(CefRefPtr<CefApp> application);
  // Null when the helper cannot be started.
  static std::unique_ptr<RendererPeer> StartHelper(const std::string& helper_path);
  // Closes the socket and waits for the renderer to end.
  ~RendererPeer() override;

  // The same, returning the renderer's exit status: its exit code, or -1
  // when it was ended by a signal or is gone already.
  int Close();

  bool Send(const ipc::Message& message);
  void Init();
  void CreateBrowser(int browser_id);
  void DestroyBrowser(int browser_id);
  void Commit(int browser_id,
              int64_t frame_id,
              int64_t parent_id,
              const std::string& url,
              const std::string& html,
              const std::string& name = std::string());
  void DetachFrame(int browser_id, int64_t frame_id);
  void ExecuteJavaScript(int browser_id, int64_t frame_id, const std::string& code);
  void FocusElement(int browser_id, int64_t frame_id, const std::string& element_id);
  void SendProcessMessage(int browser_id, CefRefPtr<CefProcessMessage> message);

  // Answers for kFetchResource and kRunDialog; unknown resources get 404.
  void ServeResource(const std::string& url, int status, const std::string& body);
  void AnswerDialogs(bool success, const std::string& user_input);

  // Called on the channel's reader thread for every message, after it is
  // recorded, and once when the channel closes.
  void SetObservers(Observer on_message, CloseObserver on_close);

  // The first recorded message of `kind` that `match` accepts, waiting up to
  // ten seconds for it. Find does not wait.
  std::optional<ipc::Message> Find(uint32_t kind, std::function<bool(const ipc::Message&)> match = nullptr);
  std::optional<ipc::Message> WaitFor(uint32_t kind, std::function<bool(const ipc::Message&)> match = nullptr);
  // Waits until `count` messages of `kind` have come.
  bool WaitForCount(uint32_t kind, size_t count);
  // The text of the first console message that `match` accepts.
  std::optional<std::string> WaitForConsole(std::function<bool(const std::string&)> match);
  // Waits until the renderer has handled everything sent before: it runs a
  // marker script in the frame and waits for its console message.
  bool Flush(int browser_id, int64_t frame_id);
  std::vector<ipc::Message> Received(uint32_t kind);
  bool WaitForClose();
  // Helper processes only: SIGKILL, then reap it.
  void KillHelper();

 private:
  RendererPeer() = default;
  void Connect(int fd);
  void OnMessageReceived(ipc::Message message) override;
  void OnChannelClosed() override;
  void Answer(const ipc::Message& request);
  std::optional<ipc::Message> FindLocked(uint32_t kind, const std::function<bool(const ipc::Message&)>& match);

  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<ipc::Message> received_;
  bool closed_ = false;
  std::map<std::string, std::pair<int, std::string>> resources_;
  bool dialog_success_ = false;
  std::string dialog_input_;
  Observer observer_;
  CloseObserver close_observer_;
  int flushes_ = 0;

  std::thread renderer_thread_;
  int in_process_exit_code_ = -1;
  pid_t helper_pid_ = -1;
  std::unique_ptr<ipc::Channel> channel_;
};

// Decoders of the renderer's messages.
struct ConsoleMessage {
  int level;
  std::string message, source;
  int line;
};
std::optional<ConsoleMessage> DecodeConsole(const ipc::Message& message);
// kNavigate, kOpenPopup and kLoadSubframe: the frame (the parent for
// kLoadSubframe), the URL and, but for kNavigate, a frame name.
struct FrameRequest {
  int64_t frame_id;
  std::string url, name;
};
std::optional<FrameRequest> DecodeFrameRequest(const ipc::Message& message);
// kProcessMessageToBrowser: the browser id and the process message.
std::pair<int, CefRefPtr<CefProcessMessage>> DecodeProcessMessage(const ipc::Message& message);

}  // namespace test_support
