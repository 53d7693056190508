#pragma once

#include <string>

namespace platform::process {

// The running executable's full path; empty when it cannot be read.
std::string ExecutablePath();

}  // namespace platform::process
