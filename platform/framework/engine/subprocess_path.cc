/*
 * Picks the helper module's path: the configured one, read under the state's lock, else one built
 * from the running executable's name.
 */
#include "platform/framework/engine/subprocess_path.h"

#include "platform/framework/src/framework_state.h"
#include "platform/process/bundle_path.h"
#include "platform/process/executable_path.h"

namespace cef_engine {

std::string SubprocessPath() {
  {
    cef_internal::FrameworkState& state = cef_internal::State();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (!state.settings.browser_subprocess_path.empty())
      return state.settings.browser_subprocess_path;
  }
  const std::string executable = platform::process::ExecutablePath();
  // "/x/Demo" gives "Demo"; without a slash, npos + 1 wraps to 0 and the whole string is the name.
  const std::string name = executable.substr(executable.rfind('/') + 1);
  return platform::process::MainBundlePath() + "/Contents/Frameworks/" + name + " Helper.app/Contents/MacOS/" +
         name + " Helper.so";
}

}  // namespace cef_engine
