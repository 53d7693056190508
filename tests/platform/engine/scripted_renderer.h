// A renderer for engine tests: it speaks the renderer's socket protocol, runs
// no scripts, answers each committed document at once and records what the
// browser sent. Tests make it say things a page would.
#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/framework/ipc/channel.h"
#include "platform/framework/ipc/protocol.h"

namespace engine_test {

class ScriptedRenderer : public ipc::Channel::Delegate {
 public:
  // Installs itself as the in-process renderer; uninstalls on destruction.
  ScriptedRenderer();
  ~ScriptedRenderer() override;

  // A message as the page's renderer would send it. Waits for the renderer
  // to be running first.
  void Send(ipc::Message message);
  // Ends the renderer as a crash would: the socket closes.
  void Crash();

  // Messages received so far, of one kind.
  std::vector<ipc::Message> Received(ipc::Kind kind);
  // The code of every ExecuteJavaScript received so far, in order.
  std::vector<std::string> ExecutedScripts();

 private:
  void Run(int fd);
  void OnMessageReceived(ipc::Message message) override;
  void OnChannelClosed() override;
  void Answer(const ipc::Message& message);

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<ipc::Message> inbox_;
  std::vector<ipc::Message> received_;
  ipc::Channel* channel_ = nullptr;
  bool closed_ = false;
  bool crash_ = false;
};

}  // namespace engine_test
