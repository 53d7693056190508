/*
 * Keeps boolean settings in one process-wide map, keyed by the pair of domain and key, with both
 * accessors holding the same mutex.
 */
#include "platform/desktop/preferences.h"

#include <map>
#include <mutex>
#include <utility>

namespace platform::desktop {
namespace {

std::mutex g_mutex;

std::map<std::pair<std::string, std::string>, bool>& Values() {
  // Allocated on first use and never deleted, so no destructor frees it at exit.
  static auto* values = new std::map<std::pair<std::string, std::string>, bool>();
  return *values;
}

}  // namespace

bool PreferencesGetAppBooleanValue(const std::string& key, const std::string& application_id) {
  std::lock_guard<std::mutex> lock(g_mutex);
  auto it = Values().find({application_id, key});
  // A missing key reads false and, unlike with operator[], is not inserted.
  return it != Values().end() && it->second;
}

void PreferencesSetAppBooleanValue(const std::string& key, const std::string& application_id, bool value) {
  std::lock_guard<std::mutex> lock(g_mutex);
  Values()[{application_id, key}] = value;
}

}  // namespace platform::desktop
