/*
 * Checks the Base64 decoder by its return value and bytes, and then the helpers that read text and
 * message ids out of a JSON print order. Both are fed malformed input as well, which has to
 * produce fixed results.
 */
#include "services/print/base64_decode.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "services/print/print_order_values.h"
#include "shell/json_util.h"

namespace {

// The buffer limits cases to 64 decoded bytes. On a negative result bytes stays untouched, so
// failing cases expect an empty string.
int Decode(const std::string& text, std::string* bytes) {
  char out[64];
  const int n = BASE64_Decode(reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()), out);
  if (n >= 0)
    bytes->assign(out, static_cast<size_t>(n));
  return n;
}

// Blanks around the text are accepted but not inside it, and what follows the padding is ignored.
// For "QR==" the values are 16 and 17, and 16 * 4 + 17 / 16 gives 65, "A".
TEST(Base64DecodeTest, DecodesWithTheOrdersRules) {
  struct Case {
    std::string text;
    int result;
    std::string bytes;
  } cases[] = {
      {"QUJD", 3, "ABC"},
      {"QQ==", 1, "A"},
      {"QUI=", 2, "AB"},
      {"", 0, ""},
      {"\t QUJD\n\r -", 3, "ABC"},
      {"QUJDRA==ignored!", 4, "ABCD"},
      {"QR==", 1, "A"},  // The unused low bits of the last character are not examined.
      {"+/+/", 3, "\xfb\xff\xbf"},
      {"QUJ", -2, ""},
      {"Q===", -2, ""},
      {"=QUJ", -2, ""},
      {"QU JD", -2, ""},
      {"QUJD\n\n\nX", -2, ""},
      {"QU\xc3\xa9", -2, ""},
      {"QUJD\xc3", -2, ""},
      {"QU*D", -2, ""},
  };
  for (const Case& c : cases) {
    std::string bytes;
    EXPECT_EQ(Decode(c.text, &bytes), c.result) << c.text;
    EXPECT_EQ(bytes, c.bytes) << c.text;
  }
}

TEST(Base64DecodeTest, BoundAndArgumentErrors) {
  const unsigned char text[] = "QQ==QUJD";
  // Without an output buffer the result is an upper bound from the length alone, 8 / 4 * 3 = 6,
  // although decoding would stop at the padding after one byte.
  EXPECT_EQ(BASE64_Decode(text, 8, nullptr), 6);
  EXPECT_EQ(BASE64_Decode(text, 3, nullptr), -2);
  EXPECT_EQ(BASE64_Decode(nullptr, 4, nullptr), -1);
  char out[4];
  EXPECT_EQ(BASE64_Decode(text, -1, out), -1);
}

TEST(PrintOrderValuesTest, ReadsEveryShapeWithoutThrowing) {
  const Json::Value order = *client::json_util::Parse(
      R"({"s":"7","n":1155,"t":true,"f":false,"a":[1],"o":{},"z":null,
          "i":[{"messageid":7},{"messageid":7.9},{"messageid":-2.5},{"messageid":true},{"messageid":"7"},
               {"messageid":[1]},{"messageid":1e20},{"messageid":null},{}]})");
  using client::Print::ReadText;
  EXPECT_EQ(ReadText(order, "s"), "7");
  EXPECT_EQ(ReadText(order, "n"), "");
  EXPECT_EQ(ReadText(order, "t"), "true");
  EXPECT_EQ(ReadText(order, "f"), "false");
  EXPECT_EQ(ReadText(order, "a"), "");
  EXPECT_EQ(ReadText(order, "o"), "");
  EXPECT_EQ(ReadText(order, "z"), "");
  EXPECT_EQ(ReadText(order, "missing"), "");
  // Looking up a key in an array must give empty text as well, not an exception.
  EXPECT_EQ(ReadText(order["a"], "s"), "");

  std::vector<int> ids;
  for (const Json::Value& item : order["i"])
    ids.push_back(client::Print::ReadMessageId(item));
  // Fractions are cut toward zero, so -2.5 gives -2. Strings, arrays and numbers beyond int give
  // 0, while null or a missing key gives -1.
  EXPECT_EQ(ids, (std::vector<int>{7, 7, -2, 1, 0, 0, 0, -1, -1}));
  EXPECT_EQ(client::Print::ReadMessageId(Json::Value("x")), -1);
}

}  // namespace
