/*
 * Keeps stamps of sent events in a queue, oldest first, and recognises a returning event by its
 * field values, not its address.
 */
#include "platform/framework/engine/keys_sent_to_page.h"

#include <gdk/gdk.h>

#include <algorithm>

namespace cef_engine {
namespace {

// A page keeps the keys it handles; beyond this many, the oldest are
// forgotten.
constexpr size_t kMaxSent = 64;

}  // namespace

KeysSentToPage::Stamp KeysSentToPage::StampOf(const GdkEventKey& event) {
  return {event.type, event.time, event.hardware_keycode, event.keyval, event.state};
}

void KeysSentToPage::Sent(const GdkEventKey& event) {
  sent_.push_back(StampOf(event));
  // One event is added at a time, so dropping one keeps the limit.
  if (sent_.size() > kMaxSent)
    sent_.pop_front();
}

bool KeysSentToPage::IsReturned(const GdkEventKey& event) const {
  return std::find(sent_.begin(), sent_.end(), StampOf(event)) != sent_.end();
}

bool KeysSentToPage::TakeReturned(const GdkEventKey& event) {
  const auto it = std::find(sent_.begin(), sent_.end(), StampOf(event));
  if (it == sent_.end())
    return false;
  // With A, B and C queued, taking B leaves only C.
  sent_.erase(sent_.begin(), it + 1);
  return true;
}

}  // namespace cef_engine
