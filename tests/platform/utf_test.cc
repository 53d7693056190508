#include "platform/text/utf.h"

#include <gtest/gtest.h>

#include "include/cef_string.h"

namespace {

using platform::text::DecodeUtf8;
using platform::text::EncodeUtf8;

struct Utf8Case {
  const char* name;
  std::string bytes;
  std::u32string points;
  friend void PrintTo(const Utf8Case& c, std::ostream* os) { *os << c.name; }
};

class Utf8DecodeTest : public testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8DecodeTest, DecodesWithReplacement) { EXPECT_EQ(DecodeUtf8(GetParam().bytes), GetParam().points); }

INSTANTIATE_TEST_SUITE_P(
    Table, Utf8DecodeTest,
    testing::Values(
        Utf8Case{"merchant", "\xE5\x95\x86\xE6\x88\xB7" "A", U"\u5546\u6237A"},
        Utf8Case{"four_bytes", "\xF0\x9F\x98\x80", U"\U0001F600"},
        Utf8Case{"lone_continuation", "a\x80" "b", U"a\uFFFDb"},
        Utf8Case{"truncated_sequence", "\xE5\x95", U"\uFFFD"},
        Utf8Case{"truncated_then_ascii", "\xE5\x95" "A", U"\uFFFDA"},
        Utf8Case{"overlong", "\xC0\xAF", U"\uFFFD\uFFFD"},
        Utf8Case{"surrogate", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},
        Utf8Case{"above_max", "\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
        Utf8Case{"invalid_lead", "\xFF" "x", U"\uFFFDx"},
        Utf8Case{"embedded_nul", std::string("a\0b", 3), std::u32string(U"a\0b", 3)}),
    [](const auto& info) { return info.param.name; });

TEST(UtfTest, EncodingReplacesValuesWithoutUtf8Form) {
  EXPECT_EQ(EncodeUtf8(U"\u5546\u6237A"), "\xE5\x95\x86\xE6\x88\xB7" "A");
  EXPECT_EQ(EncodeUtf8(std::u32string{0xD800, 'x', 0x110000}), "\xEF\xBF\xBDx\xEF\xBF\xBD");
}

TEST(CefStringTest, RoundTripsThroughUtf16) {
  const CefString text(std::string("\xE5\x95\x86\xE6\x88\xB7 \xF0\x9F\x98\x80"));
  EXPECT_EQ(text.length(), 5u);  // The emoji takes a surrogate pair.
  EXPECT_EQ(text.ToString(), "\xE5\x95\x86\xE6\x88\xB7 \xF0\x9F\x98\x80");
  EXPECT_EQ(text.ToWString(), L"\u5546\u6237 \U0001F600");
  EXPECT_EQ(CefString(L"\u5546\u6237 \U0001F600"), text);
  std::string converted = text;
  EXPECT_EQ(converted, text.ToString());
}

}  // namespace
