/*
 * Checks text replacement and the escaping of text for a quoted JavaScript literal, by comparing
 * exact results.
 */
#include "services/js/js_string.h"

#include <gtest/gtest.h>

namespace {

TEST(StringReplaceTest, NeverSearchesInsertedText) {
  std::string text = "a\\b\\\\c";
  string_replace(text, "\\", "\\\\");
  EXPECT_EQ(text, "a\\\\b\\\\\\\\c");

  text = "it's Bob's";
  string_replace(text, "'", "\\'");
  EXPECT_EQ(text, "it\\'s Bob\\'s");

  text = "unchanged";
  string_replace(text, "x", "y");
  // An empty search text must change nothing, although it could match at every position.
  string_replace(text, "", "y");
  EXPECT_EQ(text, "unchanged");
}

// Only the quote in use is escaped. The last case shares its first two bytes with U+2028 and
// U+2029 but must pass unchanged, so all three bytes count.
TEST(EscapeJsStringTest, NothingCanEndTheLiteral) {
  struct Case {
    std::string text;
    char quote;
    std::string escaped;
  } cases[] = {
      {"plain 商户", '\'', "plain 商户"},
      {"a'b\"c", '\'', "a\\'b\"c"},
      {"a'b\"c", '"', "a'b\\\"c"},
      {"back\\slash", '\'', "back\\\\slash"},
      {"line\nfeed\rreturn", '\'', "line\\nfeed\\rreturn"},
      {std::string("nul\0tab\t", 8), '\'', "nul\\x00tab\\x09"},
      {"sep\xE2\x80\xA8para\xE2\x80\xA9", '"', "sep\\u2028para\\u2029"},
      {"\xE2\x80\xA6", '\'', "\xE2\x80\xA6"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(client::EscapeJsString(c.text, c.quote), c.escaped) << c.text;
}

}  // namespace
