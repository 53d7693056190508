#pragma once

#include <string>

namespace client {

// The bundle's Resources folder (".../Contents/MacOS/../Resources"); outside
// a bundle, the executable's own folder. False when the executable's path
// cannot be read.
bool GetResourceDir(std::string& dir);

// Appends the resource file `resource_name` (a relative name without ".."
// components) to `data`.
bool LoadBinaryResource(const char* resource_name, std::string& data);

}  // namespace client
