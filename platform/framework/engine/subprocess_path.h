#pragma once

#include <string>

namespace cef_engine {

// The helper module that WebKit loads into each web process: the settings'
// browser_subprocess_path, else the helper inside the running bundle
// (Contents/Frameworks/<name> Helper.app/Contents/MacOS/<name> Helper.so).
// WebKit loads every module of its folder.
std::string SubprocessPath();

}  // namespace cef_engine
