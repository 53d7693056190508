#pragma once

#include <string>

namespace platform::desktop {

// One line of the system log (NSLog): syslog, and standard error. Any thread.
void Log(const std::string& message);

}  // namespace platform::desktop
