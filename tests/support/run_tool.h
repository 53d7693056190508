// Runs a program of the machine's (xdotool, pdftotext ...) for a test, for
// at most ten seconds, while the main loop goes on, so the program under
// test answers what the tool does.
#pragma once

#include <string>
#include <vector>

namespace test_support {

// False when the tool could not run or did not end well; `output` (when
// given) gets what it wrote to its standard output.
bool RunTool(const std::vector<std::string>& argv, std::string* output = nullptr);

}  // namespace test_support
