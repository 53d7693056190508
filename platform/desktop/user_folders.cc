/*
 * Derives folder paths from environment variables, read anew on each call; it neither creates the
 * folders nor checks that they exist.
 */
#include "platform/desktop/user_folders.h"

#include <cstdlib>

namespace platform::desktop {
namespace {

std::string AbsoluteEnvironmentPath(const char* name) {
  const char* value = std::getenv(name);
  if (!value || value[0] != '/')
    return std::string();
  std::string path = value;
  // Drops trailing slashes so that suffixes join cleanly: "/data//" gives "/data", while "/"
  // stays.
  while (path.size() > 1 && path.back() == '/')
    path.pop_back();
  return path;
}

}  // namespace

std::string ApplicationSupportDirectory() {
  const std::string data_home = AbsoluteEnvironmentPath("XDG_DATA_HOME");
  if (!data_home.empty())
    return data_home;
  const std::string home = AbsoluteEnvironmentPath("HOME");
  if (home.empty())
    return std::string();
  // A home of "/" gives "/.local/share", not "//.local/share".
  return (home == "/" ? std::string() : home) + "/.local/share";
}

std::string LocalLibraryDirectory() {
  const std::string overridden = AbsoluteEnvironmentPath(kLocalLibraryEnvironment);
  return overridden.empty() ? "/usr/local/share" : overridden;
}

std::string LocalFontsDirectory() { return LocalLibraryDirectory() + "/fonts"; }

}  // namespace platform::desktop
