#include "shell/file_util.h"

#include <sstream>

namespace client {
namespace file_util {

std::string JoinPath(const std::string& path1, const std::string& path2) {
  if (path1.empty())
    return path2;
  if (path2.empty())
    return path1;
  std::string result = path1;
  if (result.back() != '/')
    result += '/';
  result += path2.front() == '/' ? path2.substr(1) : path2;
  return result;
}

bool HasParentComponent(const std::string& path) {
  std::istringstream components(path);
  std::string component;
  while (std::getline(components, component, '/')) {
    if (component == "..")
      return true;
  }
  return false;
}

}  // namespace file_util
}  // namespace client
