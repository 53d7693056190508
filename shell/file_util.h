#pragma once

#include <string>

namespace client {
namespace file_util {

// Joins two paths with exactly one slash added or removed between them.
std::string JoinPath(const std::string& path1, const std::string& path2);

// Whether one of the path's components, between slashes, is "..".
bool HasParentComponent(const std::string& path);

}  // namespace file_util
}  // namespace client
