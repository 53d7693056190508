#include "platform/framework/renderer/renderer_process.h"

#include "platform/framework/ipc/protocol.h"
#include "platform/framework/ipc/value_serialization.h"
#include "platform/framework/renderer/renderer_browser.h"
#include "platform/framework/renderer/renderer_frame.h"
#include "platform/framework/renderer/v8_object_data.h"
#include "platform/framework/src/renderer_thread.h"

namespace cef_internal {
namespace {

// Stands in when the application has no render-process handler.
class DefaultRenderProcessHandler : public CefRenderProcessHandler {
  IMPLEMENT_REFCOUNTING(DefaultRenderProcessHandler);
};

CefRefPtr<CefRenderProcessHandler> HandlerOf(CefRefPtr<CefApp> application) {
  CefRefPtr<CefRenderProcessHandler> handler = application ? application->GetRenderProcessHandler() : nullptr;
  return handler ? handler : new DefaultRenderProcessHandler();
}

bool IsReply(uint32_t kind) { return kind == ipc::kDialogResult || kind == ipc::kResourceResponse; }

}  // namespace

RendererProcess::RendererProcess(int fd, CefRefPtr<CefApp> application)
    : thread_(std::this_thread::get_id()),
      handler_(HandlerOf(application)),
      context_group_(JSContextGroupCreate()),
      channel_(std::make_unique<ipc::Channel>(fd, this)) {}

RendererProcess::~RendererProcess() {
  channel_.reset();
  FreeCollectedObjectData();
  JSContextGroupRelease(context_group_);
  // The engine finalizes the group's last objects as it goes.
  FreeCollectedObjectData();
}

int RendererProcess::Run() {
  RegisterRendererLoop(&loop_);
  channel_->Start();
  loop_.Run();
  while (!browsers_.empty())
    DestroyBrowser(browsers_.begin()->second);
  channel_.reset();
  UnregisterRendererLoop(&loop_);
  loop_.Shutdown();
  FreeCollectedObjectData();
  return 0;
}

bool RendererProcess::Send(const ipc::Message& message) { return channel_ && channel_->Send(message); }

std::optional<ipc::Message> RendererProcess::SendAndWait(int32_t request_id, const ipc::Message& request) {
  replies_.Expect(request_id);
  if (!Send(request))
    return std::nullopt;
  return replies_.Wait(request_id);
}

void RendererProcess::OnMessageReceived(ipc::Message message) {
  if (IsReply(message.kind)) {
    int32_t request_id;
    ipc::MessageReader reader(message);
    if (reader.Int32(request_id))
      replies_.Deliver(request_id, std::move(message));
    return;
  }
  loop_.PostTask([this, message = std::move(message)] {
    Dispatch(message);
    FreeCollectedObjectData();
  });
}

void RendererProcess::OnChannelClosed() {
  replies_.Close();
  loop_.PostTask([this] { loop_.Quit(); });
}

void RendererProcess::Dispatch(const ipc::Message& message) {
  ipc::MessageReader reader(message);
  if (message.kind == ipc::kRenderThreadInit) {
    OnRenderThreadInit(reader);
    return;
  }
  // Nothing reaches the application before the process is initialized.
  if (!initialized_)
    return;
  switch (message.kind) {
    case ipc::kBrowserCreated:
      OnBrowserCreated(reader);
      break;
    case ipc::kBrowserDestroyed:
      OnBrowserDestroyed(reader);
      break;
    case ipc::kCommitDocument:
      OnCommitDocument(reader);
      break;
    case ipc::kFrameDetached:
      OnFrameDetached(reader);
      break;
    case ipc::kExecuteJavaScript:
      OnExecuteJavaScript(reader);
      break;
    case ipc::kProcessMessageToRenderer:
      OnProcessMessage(reader);
      break;
    case ipc::kFocusElement:
      OnFocusElement(reader);
      break;
    default:
      break;
  }
}

void RendererProcess::OnRenderThreadInit(ipc::MessageReader& reader) {
  CefRefPtr<CefListValue> extra_info = ipc::ReadList(reader);
  if (initialized_ || !extra_info)
    return;
  initialized_ = true;
  handler_->OnRenderThreadCreated(extra_info);
  handler_->OnWebKitInitialized();
}

CefRefPtr<RendererBrowser> RendererProcess::ReadBrowser(ipc::MessageReader& reader) {
  int32_t browser_id;
  if (!reader.Int32(browser_id))
    return nullptr;
  const auto it = browsers_.find(browser_id);
  return it == browsers_.end() ? nullptr : it->second;
}

void RendererProcess::OnBrowserCreated(ipc::MessageReader& reader) {
  int32_t browser_id;
  bool is_popup;
  if (!reader.Int32(browser_id) || !reader.Bool(is_popup) || browsers_.count(browser_id))
    return;
  CefRefPtr<RendererBrowser> browser = new RendererBrowser(this, browser_id, is_popup);
  browsers_[browser_id] = browser;
  handler_->OnBrowserCreated(browser);
}

void RendererProcess::OnBrowserDestroyed(ipc::MessageReader& reader) {
  if (CefRefPtr<RendererBrowser> browser = ReadBrowser(reader))
    DestroyBrowser(browser);
}

void RendererProcess::DestroyBrowser(CefRefPtr<RendererBrowser> browser) {
  browser->Destroy();
  browsers_.erase(browser->GetIdentifier());
  handler_->OnBrowserDestroyed(browser);
}

void RendererProcess::OnCommitDocument(ipc::MessageReader& reader) {
  CefRefPtr<RendererBrowser> browser = ReadBrowser(reader);
  int64_t frame_id, parent_id;
  std::string name, url, html;
  int32_t http_status_code = 200;
  if (!browser || !reader.Int64(frame_id) || !reader.Int64(parent_id) || !reader.String(name) || !reader.String(url) ||
      !reader.String(html) || (!reader.AtEnd() && !reader.Int32(http_status_code)))
    return;
  if (CefRefPtr<RendererFrame> frame = browser->FrameForCommit(frame_id, parent_id, name))
    frame->Commit(url, html, http_status_code);
}

void RendererProcess::OnFrameDetached(ipc::MessageReader& reader) {
  CefRefPtr<RendererBrowser> browser = ReadBrowser(reader);
  int64_t frame_id;
  if (browser && reader.Int64(frame_id) && frame_id != 0)
    browser->RemoveFrame(frame_id, false);
}

void RendererProcess::OnExecuteJavaScript(ipc::MessageReader& reader) {
  CefRefPtr<RendererBrowser> browser = ReadBrowser(reader);
  int64_t frame_id;
  std::string code, script_url;
  int32_t start_line;
  if (!browser || !reader.Int64(frame_id) || !reader.String(code) || !reader.String(script_url) ||
      !reader.Int32(start_line) || frame_id == 0)
    return;
  if (CefRefPtr<RendererFrame> frame = browser->FindFrame(frame_id))
    frame->ExecuteJavaScript(code, script_url, start_line);
}

void RendererProcess::OnProcessMessage(ipc::MessageReader& reader) {
  CefRefPtr<RendererBrowser> browser = ReadBrowser(reader);
  CefRefPtr<CefProcessMessage> message = browser ? ipc::ReadProcessMessage(reader) : nullptr;
  if (message)
    handler_->OnProcessMessageReceived(browser, PID_BROWSER, message);
}

void RendererProcess::OnFocusElement(ipc::MessageReader& reader) {
  CefRefPtr<RendererBrowser> browser = ReadBrowser(reader);
  int64_t frame_id;
  std::string element_id;
  if (browser && reader.Int64(frame_id) && reader.String(element_id) && frame_id != 0)
    browser->FocusElement(frame_id, element_id);
}

}  // namespace cef_internal
