// A value of a page read back through its title: a script sets the title to
// a tag of its own and the value, and the title the client hears gives the
// value back. The page trims a title's blanks, so the tag ends without one
// and the value travels encoded: an empty or blank-edged value keeps its tag.
#pragma once

#include <optional>
#include <string>

namespace test_support {

class PageAnswer {
 public:
  // `prefix` begins the tag, so that a test can tell answers from titles
  // of its own.
  PageAnswer(const std::string& prefix, const std::string& expression);

  // The script to run in the page's main frame.
  const std::string& script() const { return script_; }
  // The value, when `title` is this answer's.
  std::optional<std::string> ReadFrom(const std::string& title) const;

 private:
  std::string tag_;
  std::string script_;
};

}  // namespace test_support
