#include "shell/crash/signal_handler.h"

#include <sys/mman.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <string>

#include "shell/crash/crash_report.h"

namespace {

constexpr int kFatalSignals[] = {SIGQUIT, SIGILL, SIGTRAP, SIGABRT, SIGFPE, SIGBUS,
                                 SIGSEGV, SIGSYS, SIGALRM, SIGXCPU, SIGXFSZ};
// Room for the report, also with the larger frames of sanitizer builds.
constexpr size_t kAlternateStackSize = 128 * 1024;

// The thread that is reporting; 0 while none is.
std::atomic<pid_t> g_reporting_thread{0};

[[noreturn]] void WaitForTheEnd() {
  for (;;)
    pause();
}

// Lets one thread report. The same thread coming back means the report
// itself has crashed; any other thread waits for the reporter to end the
// process.
void EnterReportOnce() {
  const pid_t self = gettid();
  pid_t expected = 0;
  if (g_reporting_thread.compare_exchange_strong(expected, self))
    return;
  if (expected == self)
    _exit(kCrashExitStatus);
  WaitForTheEnd();
}

void WatchdogExpired(int) { _exit(kCrashExitStatus); }

// Ends the process after `watchdog` whatever the report is doing (a lock it
// cannot get, an endpoint that never answers).
void StartWatchdog(std::chrono::milliseconds watchdog) {
  struct sigaction action = {};
  action.sa_handler = WatchdogExpired;
  sigemptyset(&action.sa_mask);
  sigaction(SIGALRM, &action, nullptr);
  sigset_t alarm;
  sigemptyset(&alarm);
  sigaddset(&alarm, SIGALRM);
  pthread_sigmask(SIG_UNBLOCK, &alarm, nullptr);
  const long milliseconds = static_cast<long>(watchdog.count());
  itimerval timer = {};
  timer.it_value.tv_sec = milliseconds / 1000;
  timer.it_value.tv_usec = (milliseconds % 1000) * 1000;
  if (timer.it_value.tv_sec == 0 && timer.it_value.tv_usec == 0)
    timer.it_value.tv_usec = 1;
  setitimer(ITIMER_REAL, &timer, nullptr);
}

void InstallAlternateStack() {
  void* memory = mmap(nullptr, kAlternateStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED)
    return;
  stack_t stack = {};
  stack.ss_sp = memory;
  stack.ss_size = kAlternateStackSize;
  // The stack stays for the life of the thread.
  if (sigaltstack(&stack, nullptr) != 0)
    munmap(memory, kAlternateStackSize);
}

}  // namespace

void signalHandler(int signal, siginfo_t*, void*) {
  EnterReportOnce();
  const PreparedCrashReport* prepared = PreparedCrashReports();
  StartWatchdog(prepared ? prepared->watchdog : kDefaultCrashReportWatchdog);
  dumpStack(signal, nullptr, 0, std::string());
  _exit(kCrashExitStatus);
}

void InstallSignalHandler() {
  PrepareCrashReports();
  InstallAlternateStack();

  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);

  // SA_NODEFER lets a fault inside the handler come back to it, where it
  // ends the process, instead of killing it with the blocked signal.
  struct sigaction action = {};
  action.sa_sigaction = signalHandler;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
  sigemptyset(&action.sa_mask);
  for (int fatal : kFatalSignals)
    sigaction(fatal, &action, nullptr);
}
