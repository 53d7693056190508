// Answers the renderer's main thread waits for while a script is blocked on
// the browser process: dialog results and fetched scripts.
#pragma once

#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <set>

#include "platform/framework/ipc/message.h"

namespace cef_internal {

class ReplyWaiter {
 public:
  // Before the request is sent, so an early answer is kept.
  void Expect(int32_t request_id);
  // On the channel's reader thread. Answers nobody expects are dropped.
  void Deliver(int32_t request_id, ipc::Message message);
  // The channel is gone: every wait ends without an answer.
  void Close();
  std::optional<ipc::Message> Wait(int32_t request_id);

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::set<int32_t> expected_;
  std::map<int32_t, ipc::Message> replies_;
  bool closed_ = false;
};

}  // namespace cef_internal
