// Preferences by application domain (CFPreferences). Nothing is read from
// disk: every key reads false (as the VoiceOver key of
// "com.apple.universalaccess" does on this desktop) until set. Thread-safe.
#pragma once

#include <string>

namespace platform::desktop {

bool PreferencesGetAppBooleanValue(const std::string& key, const std::string& application_id);
void PreferencesSetAppBooleanValue(const std::string& key, const std::string& application_id, bool value);

}  // namespace platform::desktop
