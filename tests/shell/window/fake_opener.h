// An xdg-open of the test's own, found first in PATH: each call appends one
// line to a file, the argument count and then every argument in brackets
// ("1 [http://example.test/]"), so that a test sees exactly what the desktop
// handed to the system's opener.
#pragma once

#include <string>
#include <vector>

#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace window_road_test {

class FakeOpener {
 public:
  FakeOpener();

  // The line one call with the single argument `url` writes.
  static std::string CallFor(const std::string& url);
  // The lines written so far, sorted: openers run side by side, so their
  // order is not theirs to keep.
  std::vector<std::string> Calls() const;
  // True while an xdg-open started by this process has not yet ended.
  static bool Running();

 private:
  std::string CallsFile() const { return dir_.Child("calls"); }

  test_support::TempDir dir_;
  test_support::ScopedEnv path_;
};

}  // namespace window_road_test
