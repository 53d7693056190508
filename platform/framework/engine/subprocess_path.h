#pragma once

#include <string>

namespace cef_engine {

// The executable started for renderer processes: the settings'
// browser_subprocess_path, else the helper inside the running bundle
// (Contents/Frameworks/<name> Helper.app/Contents/MacOS/<name> Helper).
std::string SubprocessPath();

}  // namespace cef_engine
