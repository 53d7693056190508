// Conversions between UTF-8, UTF-16 and UTF-32. An invalid sequence, a lone
// surrogate or a value above U+10FFFF becomes U+FFFD and the conversion goes
// on with the next unit.
#pragma once

#include <string>
#include <string_view>

namespace platform::text {

constexpr char32_t kReplacementCharacter = 0xFFFD;

std::u32string DecodeUtf8(std::string_view utf8);
std::string EncodeUtf8(std::u32string_view code_points);

std::u32string DecodeUtf16(std::u16string_view utf16);
std::u16string EncodeUtf16(std::u32string_view code_points);

}  // namespace platform::text
