// One renderer: the browsers the browser process gives it, their frames and
// script contexts, driven by the messages of the channel. Everything but the
// channel's reader runs on the thread that calls Run().
#pragma once

#include <JavaScriptCore/JavaScript.h>

#include <map>
#include <memory>
#include <optional>
#include <thread>

#include "include/cef_app.h"
#include "platform/framework/ipc/channel.h"
#include "platform/framework/renderer/reply_waiter.h"
#include "platform/runloop/run_loop.h"

namespace cef_internal {

class RendererBrowser;

class RendererProcess : public ipc::Channel::Delegate {
 public:
  RendererProcess(int fd, CefRefPtr<CefApp> application);
  ~RendererProcess() override;

  // Serves the channel until the browser process closes it; returns the
  // exit code.
  int Run();

  CefRefPtr<CefRenderProcessHandler> handler() const { return handler_; }
  JSContextGroupRef context_group() const { return context_group_; }
  std::thread::id thread() const { return thread_; }
  bool Send(const ipc::Message& message);
  // Sends a request whose first field is `request_id` and waits for its
  // answer; nullopt when the channel closed first.
  std::optional<ipc::Message> SendAndWait(int32_t request_id, const ipc::Message& request);
  int32_t NextRequestId() { return ++last_request_id_; }

 private:
  void OnMessageReceived(ipc::Message message) override;
  void OnChannelClosed() override;

  void Dispatch(const ipc::Message& message);
  void OnRenderThreadInit(ipc::MessageReader& reader);
  void OnBrowserCreated(ipc::MessageReader& reader);
  void OnBrowserDestroyed(ipc::MessageReader& reader);
  void OnCommitDocument(ipc::MessageReader& reader);
  void OnFrameDetached(ipc::MessageReader& reader);
  void OnExecuteJavaScript(ipc::MessageReader& reader);
  void OnProcessMessage(ipc::MessageReader& reader);
  void OnFocusElement(ipc::MessageReader& reader);
  CefRefPtr<RendererBrowser> ReadBrowser(ipc::MessageReader& reader);
  void DestroyBrowser(CefRefPtr<RendererBrowser> browser);

  const std::thread::id thread_;
  platform::RunLoop loop_;
  CefRefPtr<CefRenderProcessHandler> handler_;
  JSContextGroupRef context_group_;
  ReplyWaiter replies_;
  std::map<int32_t, CefRefPtr<RendererBrowser>> browsers_;
  int32_t last_request_id_ = 0;
  bool initialized_ = false;
  // Last member: its reader thread is joined before the rest goes.
  std::unique_ptr<ipc::Channel> channel_;
};

}  // namespace cef_internal
