/*
 * Joins paths purely as text, without touching the disk, and hands the parent-component check to
 * the platform's URL code.
 */
#include "shell/file_util.h"

#include "platform/text/url.h"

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
  // Only one leading slash is dropped: "a/" and "/b" give "a/b".
  result += path2.front() == '/' ? path2.substr(1) : path2;
  return result;
}

bool HasParentComponent(const std::string& path) { return platform::url::HasParentComponent(path); }

}  // namespace file_util
}  // namespace client
