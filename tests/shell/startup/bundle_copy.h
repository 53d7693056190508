// A copy of a built bundle in a fresh folder, whose web application a test
// may replace without touching the build's output; removed with its content
// on destruction. The executables find their resources from their own path,
// so the copy runs as the original does.
#pragma once

#include <string>

namespace startup_test {

class BundleCopy {
 public:
  // Copies the bundle whose main executable is `executable` (in
  // <name>.app/Contents/MacOS) into a new folder inside `parent`; files are
  // hard links where `parent` is on the bundle's file system.
  BundleCopy(const std::string& executable, const std::string& parent);
  ~BundleCopy();
  BundleCopy(const BundleCopy&) = delete;
  BundleCopy& operator=(const BundleCopy&) = delete;

  // The copy's main executable.
  const std::string& executable() const { return executable_; }
  // Puts a file of its own at `name` in the copy's web application folder.
  void WriteAppFile(const std::string& name, const std::string& content) const;

 private:
  std::string folder_;
  std::string bundle_;
  std::string executable_;
};

}  // namespace startup_test
