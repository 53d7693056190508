/*
 * Three independent one-line wrappers that fetch facts about the process and the machine from the
 * platform layer.
 */
#include "shell/system_util.h"

#include "platform/desktop/host.h"
#include "platform/process/executable_path.h"

std::string GetPathRun() { return platform::process::ExecutablePath(); }

std::string GetHostName() { return platform::desktop::LocalizedHostName(); }

std::string GetSystemInfo() { return platform::desktop::OperatingSystemVersionString(); }
