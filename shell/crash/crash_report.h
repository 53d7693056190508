// The crash report: one HTTP POST of "info=" and a short text (system,
// serial number, version, signal or exception category, summary, and the
// symbolised call stack of the reporting thread).
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <string>

#include "shell/crash/crash_report_sender.h"
#include "shell/crash/crash_report_settings.h"

// The exit status of a process that a fatal signal ends.
constexpr int kCrashExitStatus = 102;

// At most this many addresses of the endpoint are tried.
constexpr size_t kMaxCrashReportAddresses = 8;
// The address count while the host is still being resolved.
constexpr int kCrashReportHostUnresolved = -1;

// Everything of a report that is known before trouble strikes, gathered
// while it is still safe to allocate and resolve.
struct PreparedCrashReport {
  // The header up to and including "sig:".
  std::string header_start;
  // The request line and headers up to "Content-Length: ".
  std::string request_head;
  std::chrono::milliseconds timeout;
  std::chrono::milliseconds watchdog;
  // The endpoint's addresses, found on a thread of their own so that a slow
  // resolver holds up nothing; `address_count` is published once they are
  // in. None (no host, or it does not resolve): no report is sent.
  std::array<ResolvedAddress, kMaxCrashReportAddresses> addresses{};
  std::atomic<int> address_count{kCrashReportHostUnresolved};
};

// Gathers the report's parts and starts resolving the host; returns at once.
// Only the first call counts; the hooks call it themselves when nobody has
// before them.
void PrepareCrashReports(const CrashReportSettings& settings = DefaultCrashReportSettings());

// The prepared parts; null before PrepareCrashReports.
const PreparedCrashReport* PreparedCrashReports();

// Sends the report of the calling thread's current stack with `code` for
// "sig:" and `summary` for the crash summary, and returns when the exchange
// is over (at most the timeout, a wait for the host still resolving
// included). The frame list is not read. Safe in a signal handler when
// `summary` is empty.
void dumpStack(int code, void** frames, unsigned int count, std::string summary);

// The platform serial number, at most 255 bytes; empty when there is none.
std::string getHardwareSerialNumber();
