/*
 * Plays the renderer's side of the socket protocol inside the test process. Run serves one socket:
 * the channel's callbacks queue messages in that socket's session, and Run's loop takes them out
 * and answers committed documents with the title, subframe and loaded messages a page would cause.
 * One mutex guards the sessions, their inboxes and the record of received messages, and one
 * condition variable announces every change to them.
 */
#include "tests/platform/engine/scripted_renderer.h"

#include <algorithm>

#include "include/test/cef_framework_testing.h"

namespace engine_test {

ScriptedRenderer::ScriptedRenderer() {
  // The callback keeps a bare `this`, so the destructor has to take it out again.
  cef_testing::SetInProcessRenderer([this](int fd) { Run(fd); });
}

ScriptedRenderer::~ScriptedRenderer() { cef_testing::SetInProcessRenderer(nullptr); }

void ScriptedRenderer::Run(int fd) {
  Session session(this);
  // Declared after the session, so it is destroyed first and never outlives its delegate.
  ipc::Channel channel(fd, &session);
  {
    // Registered before the channel starts, so a reply to the very first message finds its
    // session.
    std::lock_guard<std::mutex> lock(mutex_);
    session.channel = &channel;
    sessions_.push_back(&session);
  }
  channel.Start();
  for (;;) {
    ipc::Message message;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [&] { return !session.inbox.empty() || session.closed || session.crashed; });
      // Ending takes precedence over queued messages; those still in the inbox go unanswered.
      if (session.closed || session.crashed)
        break;
      message = std::move(session.inbox.front());
      session.inbox.pop_front();
    }
    // Called without the lock, because Answer goes through Send, which takes the same mutex.
    Answer(message);
  }
  std::lock_guard<std::mutex> lock(mutex_);
  // Removed under the lock before the channel is destroyed, so Send and Crash cannot reach a
  // session that is gone.
  sessions_.erase(std::find(sessions_.begin(), sessions_.end(), &session));
  session.channel = nullptr;
  changed_.notify_all();
}

void ScriptedRenderer::Answer(const ipc::Message& message) {
  if (message.kind != ipc::kCommitDocument)
    return;
  ipc::MessageReader reader(message);
  int32_t browser_id;
  int64_t frame_id, parent_id;
  std::string name, url, html;
  // Fields are read in the order they were written; a message that lacks one is ignored.
  if (!reader.Int32(browser_id) || !reader.Int64(frame_id) || !reader.Int64(parent_id) || !reader.String(name) ||
      !reader.String(url) || !reader.String(html))
    return;
  const size_t title = html.find("<title>");
  // Only a main frame, whose parent id is 0, sets the title. For "<title>ab</title>" the text
  // starts 7 characters in and "ab" is sent.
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
  // Sent last, so the browser hears of the title and the subframe before the document counts as
  // loaded.
  Send(ipc::MessageWriter(ipc::kDocumentLoaded).Int32(browser_id).Int64(frame_id).Take());
}

// The newest renderer speaks, as the one of the browser made last.
void ScriptedRenderer::Send(ipc::Message message) {
  std::unique_lock<std::mutex> lock(mutex_);
  // Gives a renderer up to ten seconds to start; if none does, the message is dropped silently.
  changed_.wait_for(lock, std::chrono::seconds(10), [&] { return !sessions_.empty(); });
  if (!sessions_.empty())
    sessions_.back()->channel->Send(message);
}

void ScriptedRenderer::Crash() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Only marks the sessions. Each Run then wakes, leaves its loop and closes its socket by
  // destroying the channel, possibly after this returns.
  for (Session* session : sessions_)
    session->crashed = true;
  changed_.notify_all();
}

void ScriptedRenderer::Session::OnMessageReceived(ipc::Message message) {
  std::lock_guard<std::mutex> lock(owner->mutex_);
  // Recorded on arrival, before any answer, and kept after the session ends.
  owner->received_.push_back(message);
  inbox.push_back(std::move(message));
  owner->changed_.notify_all();
}

void ScriptedRenderer::Session::OnChannelClosed() {
  std::lock_guard<std::mutex> lock(owner->mutex_);
  closed = true;
  owner->changed_.notify_all();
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
  // Received takes the lock itself, so it must not be held here.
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
