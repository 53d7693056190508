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

class ScriptedRenderer {
 public:
  // Installs itself as the in-process renderer; uninstalls on destruction.
  ScriptedRenderer();
  ~ScriptedRenderer();
  ScriptedRenderer(const ScriptedRenderer&) = delete;
  ScriptedRenderer& operator=(const ScriptedRenderer&) = delete;

  // A message as the page's renderer would send it. Waits for the renderer
  // to be running first.
  void Send(ipc::Message message);
  // Ends the renderers as a crash would: their sockets close.
  void Crash();

  // Messages received so far, of one kind.
  std::vector<ipc::Message> Received(ipc::Kind kind);
  // The code of every ExecuteJavaScript received so far, in order.
  std::vector<std::string> ExecutedScripts();

 private:
  // One renderer's socket: every browser has a renderer of its own, and each
  // ends with its own socket, whatever the others do.
  struct Session : ipc::Channel::Delegate {
    explicit Session(ScriptedRenderer* renderer) : owner(renderer) {}
    void OnMessageReceived(ipc::Message message) override;
    void OnChannelClosed() override;

    ScriptedRenderer* const owner;
    ipc::Channel* channel = nullptr;
    std::deque<ipc::Message> inbox;
    bool closed = false;
    bool crashed = false;
  };

  void Run(int fd);
  void Answer(const ipc::Message& message);

  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<ipc::Message> received_;
  // The running renderers, oldest first.
  std::vector<Session*> sessions_;
};

}  // namespace engine_test
