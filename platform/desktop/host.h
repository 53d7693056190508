#pragma once

#include <string>

namespace platform::desktop {

// The computer's name; empty when there is none.
std::string LocalizedHostName();
// The operating system's version in its own wording, such as
// "Debian GNU/Linux 12 (bookworm) (Linux 6.1.0-18-amd64)".
std::string OperatingSystemVersionString();

}  // namespace platform::desktop
