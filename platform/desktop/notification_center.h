// Notifications by name, delivered at once on the posting thread to every
// observer of that name.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace platform::desktop {

// The application's notifications.
constexpr char kApplicationDidHideNotification[] = "NSApplicationDidHideNotification";
constexpr char kApplicationDidUnhideNotification[] = "NSApplicationDidUnhideNotification";
constexpr char kApplicationDidFinishRestoringWindowsNotification[] =
    "NSApplicationDidFinishRestoringWindowsNotification";

struct Notification {
  std::string name;
  // The object that posted it; null when none.
  const void* object = nullptr;
};

// Thread-safe.
class NotificationCenter {
 public:
  using Handler = std::function<void(const Notification& notification)>;

  static NotificationCenter* defaultCenter();

  // `observer` only names the observation for removeObserver.
  void addObserver(const void* observer, std::string name, Handler handler);
  // Once this returns, no handler of `observer` is called any more (unless
  // one is running on another thread).
  void removeObserver(const void* observer);
  void postNotification(const std::string& name, const void* object);

 private:
  struct Observation {
    const void* observer;
    std::string name;
    Handler handler;
  };

  bool isObserving(const void* observer);

  std::mutex mutex_;
  std::vector<Observation> observations_;
};

}  // namespace platform::desktop
