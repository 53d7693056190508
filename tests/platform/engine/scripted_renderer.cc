#include "tests/platform/engine/scripted_renderer.h"

#include "include/test/cef_framework_testing.h"

namespace engine_test {

ScriptedRenderer::ScriptedRenderer() {
  cef_testing::SetInProcessRenderer([this](int fd) { Run(fd); });
}

ScriptedRenderer::~ScriptedRenderer() { cef_testing::SetInProcessRenderer(nullptr); }

void ScriptedRenderer::Run(int fd) {
  ipc::Channel channel(fd, this);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    channel_ = &channel;
    closed_ = false;
    crash_ = false;
  }
  channel.Start();
  for (;;) {
    ipc::Message message;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [&] { return !inbox_.empty() || closed_ || crash_; });
      if (closed_ || crash_)
        break;
      message = std::move(inbox_.front());
      inbox_.pop_front();
    }
    Answer(message);
  }
  std::lock_guard<std::mutex> lock(mutex_);
  channel_ = nullptr;
  inbox_.clear();
  changed_.notify_all();
}

void ScriptedRenderer::Answer(const ipc::Message& message) {
  if (message.kind != ipc::kCommitDocument)
    return;
  ipc::MessageReader reader(message);
  int32_t browser_id;
  int64_t frame_id, parent_id;
  std::string name, url, html;
  if (!reader.Int32(browser_id) || !reader.Int64(frame_id) || !reader.Int64(parent_id) || !reader.String(name) ||
      !reader.String(url) || !reader.String(html))
    return;
  const size_t title = html.find("<title>");
  if (parent_id == 0 && title != std::string::npos) {
    const size_t end = html.find("</title>", title);
    Send(ipc::MessageWriter(ipc::kTitleChanged).Int32(browser_id).String(html.substr(title + 7, end - title - 7)).Take());
  }
  const std::string marker = "<iframe src=\"";
  const size_t iframe = html.find(marker);
  if (iframe != std::string::npos) {
    const size_t start = iframe + marker.size();
    Send(ipc::MessageWriter(ipc::kLoadSubframe)
             .Int32(browser_id)
             .Int64(frame_id)
             .String(html.substr(start, html.find('"', start) - start))
             .String("child")
             .Take());
  }
  Send(ipc::MessageWriter(ipc::kDocumentLoaded).Int32(browser_id).Int64(frame_id).Take());
}

void ScriptedRenderer::Send(ipc::Message message) {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait_for(lock, std::chrono::seconds(10), [&] { return channel_ != nullptr; });
  if (channel_)
    channel_->Send(message);
}

void ScriptedRenderer::Crash() {
  std::lock_guard<std::mutex> lock(mutex_);
  crash_ = true;
  changed_.notify_all();
}

void ScriptedRenderer::OnMessageReceived(ipc::Message message) {
  std::lock_guard<std::mutex> lock(mutex_);
  received_.push_back(message);
  inbox_.push_back(std::move(message));
  changed_.notify_all();
}

void ScriptedRenderer::OnChannelClosed() {
  std::lock_guard<std::mutex> lock(mutex_);
  closed_ = true;
  changed_.notify_all();
}

std::vector<ipc::Message> ScriptedRenderer::Received(ipc::Kind kind) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<ipc::Message> matching;
  for (const auto& message : received_) {
    if (message.kind == kind)
      matching.push_back(message);
  }
  return matching;
}

std::vector<std::string> ScriptedRenderer::ExecutedScripts() {
  std::vector<std::string> scripts;
  for (const auto& message : Received(ipc::kExecuteJavaScript)) {
    ipc::MessageReader reader(message);
    int32_t browser_id;
    int64_t frame_id;
    std::string code;
    if (reader.Int32(browser_id) && reader.Int64(frame_id) && reader.String(code))
      scripts.push_back(code);
  }
  return scripts;
}

}  // namespace engine_test
