/*
 * Finds the resource folder: inside the bundle when running from one, otherwise the folder that
 * holds the executable. Other keys fail.
 */
#include "include/cef_path_util.h"

#include "platform/process/bundle_path.h"
#include "platform/process/executable_path.h"

bool CefGetPath(PathKey key, CefString& path) {
  if (key != PK_DIR_RESOURCES)
    return false;
  if (platform::process::IsRunningFromBundle()) {
    path = platform::process::MainBundlePath() + "/Contents/Resources";
    return true;
  }
  const std::string executable = platform::process::ExecutablePath();
  const size_t slash = executable.rfind('/');
  // With no slash there is no folder to report, so path stays unchanged.
  if (slash == std::string::npos)
    return false;
  path = executable.substr(0, slash);
  return true;
}
