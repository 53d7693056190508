/*
 * Locates the resource directory from the executable's own path, not the working directory, and
 * reads named files from it. LoadBinaryResource checks the name first, then asks GetResourceDir
 * for the directory and joins the two.
 */
#include "shell/resource_util.h"

#include <cstdio>
#include <memory>

#include "platform/desktop/bundle.h"
#include "platform/process/executable_path.h"
#include "shell/file_util.h"

namespace client {
namespace {

bool AmIBundled() {
  // The static is set on the first call, so the bundle is examined once per process.
  static const bool am_i_bundled = platform::desktop::IsRunningFromBundle();
  return am_i_bundled;
}

bool IsSafeResourceName(const std::string& name) {
  // The name is appended to a directory path, so absolute names and parent components are refused.
  return !name.empty() && name.front() != '/' && !file_util::HasParentComponent(name);
}

struct FileCloser {
  void operator()(FILE* file) const { std::fclose(file); }
};

}  // namespace

bool GetResourceDir(std::string& dir) {
  const std::string executable = platform::process::ExecutablePath();
  const size_t slash = executable.rfind('/');
  if (slash == std::string::npos)
    return false;
  dir = executable.substr(0, slash);
  // In a bundle, "Contents/MacOS/app" leads to "Contents/MacOS/../Resources"; otherwise resources
  // lie beside the executable.
  if (AmIBundled())
    dir += "/../Resources";
  return true;
}

bool LoadBinaryResource(const char* resource_name, std::string& data) {
  if (!resource_name || !IsSafeResourceName(resource_name))
    return false;
  std::string dir;
  if (!GetResourceDir(dir))
    return false;
  std::unique_ptr<FILE, FileCloser> file(std::fopen((dir + "/" + resource_name).c_str(), "rb"));
  if (!file)
    return false;
  char chunk[65536];
  size_t read;
  // Appends, so bytes already in data stay in front; an empty file adds nothing and still gives
  // true.
  while ((read = std::fread(chunk, 1, sizeof(chunk), file.get())) > 0)
    data.append(chunk, read);
  return true;
}

}  // namespace client
