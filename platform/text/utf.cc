/*
 * Converts with UTF-32 in the middle: the decoders turn bytes or 16-bit units into code points,
 * and the encoders turn code points back. Bad input is replaced on the way and never stops a
 * conversion. The decoders yield only scalar values, so the encoders pass their output on without
 * replacing anything. Going from UTF-8 to UTF-16 takes DecodeUtf8() and then EncodeUtf16().
 */
#include "platform/text/utf.h"

namespace platform::text {
namespace {

bool IsScalarValue(char32_t c) { return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF); }

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Decodes one sequence starting at `i`; advances `i` past it. An ill-formed
// sequence consumes its longest valid prefix (at least one byte), so each
// maximal ill-formed subpart yields one U+FFFD.
char32_t DecodeOne(std::string_view s, size_t& i) {
  const unsigned char lead = static_cast<unsigned char>(s[i++]);
  if (lead < 0x80)
    return lead;
  int length;
  char32_t value;
  // These bound the second byte alone. The narrower bounds below shut out overlong forms (after E0
  // and F0), surrogates (after ED) and values above U+10FFFF (after F4).
  unsigned char low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0F;
    if (lead == 0xE0)
      low = 0xA0;
    else if (lead == 0xED)
      high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07;
    if (lead == 0xF0)
      low = 0x90;
    else if (lead == 0xF4)
      high = 0x8F;
  } else {
    // Stray continuation bytes, C0, C1 and F5 to FF cannot start a sequence; only this one byte is
    // consumed.
    return kReplacementCharacter;
  }
  for (int k = 1; k < length; ++k) {
    if (i >= s.size())
      return kReplacementCharacter;
    const unsigned char byte = static_cast<unsigned char>(s[i]);
    const bool in_range = k == 1 ? (byte >= low && byte <= high) : IsContinuation(byte);
    // The offending byte is not consumed and starts the next sequence: E2 82 41 gives U+FFFD and
    // then 'A'.
    if (!in_range)
      return kReplacementCharacter;
    // Each step makes room for six more bits: E2 82 AC builds 2, then 0x82, then 0x20AC.
    value = (value << 6) | (byte & 0x3F);
    ++i;
  }
  return value;
}

}  // namespace

std::u32string DecodeUtf8(std::string_view utf8) {
  std::u32string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();)
    out.push_back(DecodeOne(utf8, i));
  return out;
}

std::string EncodeUtf8(std::u32string_view code_points) {
  std::string out;
  out.reserve(code_points.size());
  for (char32_t c : code_points) {
    // Replaced before the length is chosen, so a surrogate comes out as EF BF BD.
    if (!IsScalarValue(c))
      c = kReplacementCharacter;
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

std::u32string DecodeUtf16(std::u16string_view utf16) {
  std::u32string out;
  out.reserve(utf16.size());
  for (size_t i = 0; i < utf16.size(); ++i) {
    const char16_t unit = utf16[i];
    // Only a high unit directly followed by a low one makes a pair: D83D DE00 gives 0x10000 +
    // 0xF400 + 0x200 = U+1F600.
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
        utf16[i + 1] <= 0xDFFF) {
      out.push_back(0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (utf16[i + 1] - 0xDC00));
      ++i;
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      out.push_back(kReplacementCharacter);
    } else {
      out.push_back(unit);
    }
  }
  return out;
}

std::u16string EncodeUtf16(std::u32string_view code_points) {
  std::u16string out;
  out.reserve(code_points.size());
  for (char32_t c : code_points) {
    if (!IsScalarValue(c))
      c = kReplacementCharacter;
    if (c < 0x10000) {
      out.push_back(static_cast<char16_t>(c));
    } else {
      // The 20 bits left after the subtraction are split in halves: U+1F600 leaves 0xF600, which
      // gives D83D and DE00.
      c -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    }
  }
  return out;
}

}  // namespace platform::text
