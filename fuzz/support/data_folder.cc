/*
 * Points XDG_DATA_HOME at a temporary directory, then has the data folder's path worked out and
 * the folder made once per process.
 */
#include "fuzz/support/data_folder.h"

#include <sys/stat.h>

#include "shell/window_helper.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace fuzz_support {

const std::string& DataFolder() {
  // Statics are destroyed in reverse order, so home outlives data_home.
  static test_support::TempDir home;
  static test_support::ScopedEnv data_home("XDG_DATA_HOME", home.path());
  static const std::string folder = [] {
    const std::string path = WindowHelper::GetDataFolderPath();
    mkdir(path.c_str(), 0700);
    return path;
  }();
  return folder;
}

}  // namespace fuzz_support
