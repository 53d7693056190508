/*
 * Keeps a list of observations and calls the handlers that match a posted name, in the order they
 * were added. The mutex guards the list but is not held while a handler runs, so a handler may
 * add, remove or post without deadlock. An observer added twice for a name is called twice.
 */
#include "platform/desktop/notification_center.h"

#include <algorithm>

namespace platform::desktop {

NotificationCenter* NotificationCenter::defaultCenter() {
  static auto* center = new NotificationCenter();
  return center;
}

void NotificationCenter::addObserver(const void* observer, std::string name, Handler handler) {
  std::lock_guard<std::mutex> lock(mutex_);
  observations_.push_back({observer, std::move(name), std::move(handler)});
}

void NotificationCenter::removeObserver(const void* observer) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Drops the observer's entries under every name.
  observations_.erase(std::remove_if(observations_.begin(), observations_.end(),
                                     [observer](const Observation& o) { return o.observer == observer; }),
                      observations_.end());
}

bool NotificationCenter::isObserving(const void* observer) {
  // std::mutex isn't recursive, so this must not be called with mutex_ held.
  std::lock_guard<std::mutex> lock(mutex_);
  return std::any_of(observations_.begin(), observations_.end(),
                     [observer](const Observation& o) { return o.observer == observer; });
}

void NotificationCenter::postNotification(const std::string& name, const void* object) {
  std::vector<Observation> matching;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // A handler may change observations_ and invalidate its iterators, so a copy is walked; an
    // observation added during the post waits for the next one.
    std::copy_if(observations_.begin(), observations_.end(), std::back_inserter(matching),
                 [&name](const Observation& o) { return o.name == name; });
  }
  const Notification notification{name, object};
  // An observer that an earlier handler removed hears nothing more.
  for (const auto& observation : matching) {
    if (isObserving(observation.observer))
      observation.handler(notification);
  }
}

}  // namespace platform::desktop
