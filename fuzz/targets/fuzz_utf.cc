// The UTF-8, UTF-16 and UTF-32 conversions under every string that crosses
// into the framework: GLib's validator is the independent judge of UTF-8.
#include <glib.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/support/check.h"
#include "include/cef_string.h"
#include "platform/text/utf.h"
#include "shell/string_convert_util.h"

namespace {

using namespace platform::text;

// The surrogate range is cut out of the code space: 0xD7FF and 0xE000 pass, 0xD800 to 0xDFFF do
// not, and 0x110000 is past the end.
bool IsScalar(char32_t c) { return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF); }

bool AllScalar(const std::u32string& points) {
  for (char32_t c : points) {
    if (!IsScalar(c))
      return false;
  }
  return true;
}

// A high unit followed by a low one is stepped over as a pair, so D83D DE00 gives false. The
// reversed order DE00 D83D gives true at its first unit, and so does a high unit at the end of the
// text.
bool HasLoneSurrogate(const std::u16string& units) {
  for (size_t i = 0; i < units.size(); ++i) {
    const char16_t u = units[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF)
      ++i;
    else if (u >= 0xD800 && u <= 0xDFFF)
      return true;
  }
  return false;
}

// GLib counts NUL as invalid inside a measured text; here it is a character.
std::string WithoutNul(std::string text) {
  // One byte is swapped for one byte, so lengths and character counts stay those of the original
  // text, and a sequence cut short by NUL is still cut short.
  for (char& c : text) {
    if (c == '\0')
      c = 'A';
  }
  return text;
}

// The temporary copy lives until the call returns, which keeps the pointer good, and its length
// equals that of the text.
bool IsValidUtf8(const std::string& text) {
  return g_utf8_validate(WithoutNul(text).data(), static_cast<gssize>(text.size()), nullptr);
}

void CheckUtf8(const std::string& bytes) {
  const std::u32string points = DecodeUtf8(bytes);
  FUZZ_CHECK(AllScalar(points), "UTF-8 decoding yields scalar values only");
  FUZZ_CHECK(points.size() <= bytes.size(), "each code point takes at least one byte");
  // The cleaned text is the reference for the rest: it equals the input when that was valid, and
  // otherwise carries the replacements.
  const std::string clean = EncodeUtf8(points);
  FUZZ_CHECK(IsValidUtf8(clean), "re-encoded text is valid UTF-8");
  FUZZ_CHECK(DecodeUtf8(clean) == points, "valid UTF-8 decodes to what it was made from");
  if (IsValidUtf8(bytes)) {
    FUZZ_CHECK(clean == bytes, "valid UTF-8 survives the round trip unchanged");
    FUZZ_CHECK(points.size() ==
                   static_cast<size_t>(g_utf8_strlen(WithoutNul(bytes).data(), static_cast<gssize>(bytes.size()))),
               "valid UTF-8 decodes to as many code points as GLib counts");
  } else {
    FUZZ_CHECK(points.find(kReplacementCharacter) != std::u32string::npos,
               "invalid UTF-8 leaves a replacement character");
  }
  const CefString framework(bytes);
  FUZZ_CHECK(framework.ToString() == clean, "the framework string keeps the cleaned text");
  FUZZ_CHECK(DecodeUtf16(framework.ToString16()) == points, "UTF-16 holds the same code points");
  // Without a NUL, find gives npos and substr keeps the whole text; "a", NUL, "b" is cut to "a".
  const std::string up_to_nul = bytes.substr(0, bytes.find('\0'));
  FUZZ_CHECK(ws2s(s2ws(bytes)) == EncodeUtf8(DecodeUtf8(up_to_nul)), "wide strings end at the first NUL");
}

void CheckUtf16(const std::u16string& units) {
  const std::u32string points = DecodeUtf16(units);
  FUZZ_CHECK(AllScalar(points), "UTF-16 decoding yields scalar values only");
  const std::u16string clean = EncodeUtf16(points);
  FUZZ_CHECK(DecodeUtf16(clean) == points, "re-encoded UTF-16 decodes to the same code points");
  // Exact survival is asked only of input without lone surrogates, as the others must change to
  // become well formed.
  FUZZ_CHECK(HasLoneSurrogate(units) || clean == units, "well-formed UTF-16 survives the round trip");
  FUZZ_CHECK(!HasLoneSurrogate(clean), "re-encoded UTF-16 holds no lone surrogate");
  const CefString framework(units);
  FUZZ_CHECK(CefString(framework.ToString()).ToString16() == clean, "UTF-16 to UTF-8 and back is lossless");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  CheckUtf8(bytes);
  // Two bytes make a unit and an odd last byte is dropped: five bytes give two units and four
  // bytes copied. Copying avoids reading the input through a pointer that may not be aligned for
  // char16_t.
  std::u16string units(size / 2, u'\0');
  std::memcpy(units.data(), data, units.size() * sizeof(char16_t));
  CheckUtf16(units);
  return 0;
}
