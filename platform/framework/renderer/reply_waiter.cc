/*
 * Pairs requests with their answers across threads under one mutex. The order is Expect, send,
 * then Wait, which blocks until Deliver stores that id's answer or Close ends the waiting.
 */
#include "platform/framework/renderer/reply_waiter.h"

namespace cef_internal {

void ReplyWaiter::Expect(int32_t request_id) {
  std::lock_guard<std::mutex> lock(mutex_);
  expected_.insert(request_id);
}

void ReplyWaiter::Deliver(int32_t request_id, ipc::Message message) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!expected_.count(request_id))
      return;
    replies_[request_id] = std::move(message);
  }
  changed_.notify_all();
}

void ReplyWaiter::Close() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    closed_ = true;
  }
  changed_.notify_all();
}

std::optional<ipc::Message> ReplyWaiter::Wait(int32_t request_id) {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [&] { return closed_ || replies_.count(request_id); });
  // From here a late answer is dropped, not stored for nobody.
  expected_.erase(request_id);
  const auto reply = replies_.find(request_id);
  // An answer stored before Close is still returned.
  if (reply == replies_.end())
    return std::nullopt;
  ipc::Message message = std::move(reply->second);
  replies_.erase(reply);
  return message;
}

}  // namespace cef_internal
