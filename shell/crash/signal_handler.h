// Fatal signals: each one sends a crash report and ends the process with
// kCrashExitStatus.
#pragma once

#include <signal.h>

// Reports the signal and ends the process; does not return. At most one
// thread reports; a fault inside the report, or the watchdog, ends the
// process at once.
void signalHandler(int signal, siginfo_t* info, void* context);

// Installs signalHandler for the fatal signals, by name (SIGQUIT, SIGILL,
// SIGTRAP, SIGABRT, SIGFPE, SIGBUS, SIGSEGV, SIGSYS, SIGALRM, SIGXCPU,
// SIGXFSZ), on an alternate stack of the calling thread so that its stack
// overflowing is reported too. SIGPIPE is ignored for the whole process: a
// peer that drops its connection never ends the application. Prepares the
// reports first when nobody has.
void InstallSignalHandler();
