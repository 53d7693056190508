// Where crash reports go and how long sending one may take.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "shell/crash/crash_report_sender.h"

// The key of the bundle's Info.plist that names the crash-report host.
constexpr char kCrashReportHostKey[] = "TilloraCrashReportHost";
// When set, this environment variable names the host instead (empty: none).
constexpr char kCrashReportHostEnvironment[] = "TILLORA_CRASH_REPORT_HOST";

constexpr std::chrono::milliseconds kDefaultCrashReportTimeout{10000};
constexpr std::chrono::milliseconds kDefaultCrashReportWatchdog{15000};

struct CrashReportSettings {
  // Empty: no report is ever sent.
  std::string host;
  int port = 18080;
  // For the whole exchange with the endpoint.
  std::chrono::milliseconds timeout = kDefaultCrashReportTimeout;
  // From a fatal signal to the end of the process, whatever the report does.
  std::chrono::milliseconds watchdog = kDefaultCrashReportWatchdog;
  // Finds the host's addresses; it may block for as long as the system's
  // resolver takes.
  std::function<std::vector<ResolvedAddress>(const std::string& host, int port)> resolve = ResolveReportHost;
};

// The host from the environment or the Info.plist, the standard port and
// times.
CrashReportSettings DefaultCrashReportSettings();
