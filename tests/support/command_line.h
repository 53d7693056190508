#pragma once

#include <vector>

#include "include/cef_command_line.h"

namespace test_support {

// A command line of the program "tillora" with `args` after it.
CefRefPtr<CefCommandLine> MakeCommandLine(std::vector<const char*> args);

}  // namespace test_support
