/*
 * Makes and removes the copied bundle on disk. The constructor works out all three paths first,
 * then copies the tree, with hard links where the file system allows. WriteAppFile later swaps
 * single files below bundle_, and the destructor deletes folder_ with everything in it.
 */
#include "tests/shell/startup/bundle_copy.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "tests/support/temp_dir.h"

namespace startup_test {
namespace {

namespace fs = std::filesystem;

// Hard links can't cross file systems. A failed stat counts as "no", which falls back to real
// copies.
bool OnOneFileSystem(const fs::path& first, const fs::path& second) {
  struct stat first_status, second_status;
  return stat(first.c_str(), &first_status) == 0 && stat(second.c_str(), &second_status) == 0 &&
         first_status.st_dev == second_status.st_dev;
}

}  // namespace

BundleCopy::BundleCopy(const std::string& executable, const std::string& parent) {
  std::string pattern = parent + "/bundle-copy-XXXXXX";
  if (!mkdtemp(pattern.data()))
    throw std::runtime_error("mkdtemp failed in " + parent);
  folder_ = pattern;
  const fs::path built_executable(executable);
  // Three steps up: /out/X.app/Contents/MacOS/X gives /out/X.app.
  const fs::path built_bundle = built_executable.parent_path().parent_path().parent_path();
  bundle_ = folder_ + "/" + built_bundle.filename().string();
  executable_ = (fs::path(bundle_) / fs::relative(built_executable, built_bundle)).string();
  auto options = fs::copy_options::recursive;
  if (OnOneFileSystem(built_bundle, folder_))
    options |= fs::copy_options::create_hard_links;
  try {
    fs::copy(built_bundle, bundle_, options);
  } catch (...) {
    // The destructor does not run when a constructor throws, so the folder is removed here. The
    // error code keeps a failed cleanup from replacing the original exception.
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
    throw;
  }
}

BundleCopy::~BundleCopy() {
  std::error_code ignored;
  fs::remove_all(folder_, ignored);
}

void BundleCopy::WriteAppFile(const std::string& name, const std::string& content) const {
  const std::string path = bundle_ + "/Contents/Resources/app/" + name;
  // A hard link would carry the new content into the build's bundle.
  fs::remove(path);
  test_support::WriteFile(path, content);
}

}  // namespace startup_test
