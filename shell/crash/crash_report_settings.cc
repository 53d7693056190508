/*
 * Takes the host from the environment variable, even when that is set but empty, before consulting
 * the Info.plist.
 */
#include "shell/crash/crash_report_settings.h"

#include <cstdlib>

#include "platform/desktop/bundle.h"

CrashReportSettings DefaultCrashReportSettings() {
  CrashReportSettings settings;
  const char* host = std::getenv(kCrashReportHostEnvironment);
  settings.host = host ? host : platform::desktop::InfoPlistValue(kCrashReportHostKey);
  return settings;
}
