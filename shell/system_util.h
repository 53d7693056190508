#pragma once

#include <string>

// The running executable's full path; empty when it cannot be read.
std::string GetPathRun();
// The computer's name as UTF-8; empty when there is none.
std::string GetHostName();
// The operating system's version text, in the system's own wording.
std::string GetSystemInfo();
