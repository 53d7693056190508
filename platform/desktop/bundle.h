// The main bundle: the folder "<name>.app" whose Contents/MacOS holds the
// running executable. A program started from elsewhere has its own folder as
// its main bundle and is not bundled.
#pragma once

#include <string>

namespace platform::desktop {

std::string MainBundlePath();
bool IsRunningFromBundle();
// The bundle's Contents/Resources folder; outside a bundle, the executable's
// own folder.
std::string ResourcePath();
// A string value of the main bundle's Contents/Info.plist; empty when the
// file or the key is missing.
std::string InfoPlistValue(const std::string& key);
// Reads a string value from the plist file at `plist_path`.
std::string ReadPlistString(const std::string& plist_path, const std::string& key);

}  // namespace platform::desktop
