// The process list of the machine (libproc), from /proc.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace platform::process {

// Every process id, in no particular order.
std::vector<pid_t> ListAllPids();
// The process's name (its executable's base name, at most 15 bytes); empty
// when the process is gone or unreadable.
std::string ProcessName(pid_t pid);
// The user the process runs as; none when the process is gone.
std::optional<uid_t> ProcessOwner(pid_t pid);

}  // namespace platform::process
