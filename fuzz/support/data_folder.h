// A data folder of the process's own (the folder of window.ini, restart.ini
// and Print.ini), under a temporary home that goes away at exit.
#pragma once

#include <string>

namespace fuzz_support {

// Made on the first call; the same folder afterwards.
const std::string& DataFolder();

}  // namespace fuzz_support
