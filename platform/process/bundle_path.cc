#include "platform/process/bundle_path.h"

#include "platform/process/executable_path.h"

namespace platform::process {
namespace {

bool EndsWith(const std::string& text, const std::string& suffix) {
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string Dirname(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

std::string MainBundlePath() {
  const std::string folder = Dirname(ExecutablePath());
  const std::string macos = "/Contents/MacOS";
  if (EndsWith(folder, macos)) {
    const std::string bundle = folder.substr(0, folder.size() - macos.size());
    if (EndsWith(bundle, ".app"))
      return bundle;
  }
  return folder;
}

bool IsRunningFromBundle() { return EndsWith(MainBundlePath(), ".app"); }

}  // namespace platform::process
