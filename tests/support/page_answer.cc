/*
 * Carries a script's result out of a page through the document title, percent-encoded behind a
 * tag.
 */
#include "tests/support/page_answer.h"

#include "platform/text/url.h"

namespace test_support {

PageAnswer::PageAnswer(const std::string& prefix, const std::string& expression) {
  // Numbering the tags keeps a title left by an earlier script from passing for this answer.
  static int serial = 0;
  tag_ = prefix + std::to_string(++serial) + ":";
  script_ = "document.title = '" + tag_ + "' + encodeURIComponent(String(" + expression + "));";
}

std::optional<std::string> PageAnswer::ReadFrom(const std::string& title) const {
  if (title.compare(0, tag_.size(), tag_) != 0)
    return std::nullopt;
  return platform::url::PercentDecode(title.substr(tag_.size()));
}

}  // namespace test_support
