// Where the running program's bundle is, from its executable's path alone:
// the folder "<name>.app" whose Contents/MacOS holds the executable. A
// program started from elsewhere has its own folder as its bundle and is not
// bundled. Both the desktop and the browser engine build their paths on it.
#pragma once

#include <string>

namespace platform::process {

std::string MainBundlePath();
bool IsRunningFromBundle();

}  // namespace platform::process
