/*
 * Decodes Base64 in two steps: TrimText narrows the range to the text proper, then each group of
 * four characters gives up to three bytes, until a padding character ends the work.
 */
#include "services/print/base64_decode.h"

namespace {

const int kNotBase64 = -2;
// One above the largest sextet, so it cannot be mistaken for a value, and not negative, so it
// passes the test for bad characters.
const int kPadding = 64;

// The 6-bit value of one character, kPadding for "=", or -1.
int SextetOf(unsigned char c) {
  if (c >= 'A' && c <= 'Z')
    return c - 'A';
  if (c >= 'a' && c <= 'z')
    return c - 'a' + 26;
  if (c >= '0' && c <= '9')
    return c - '0' + 52;
  if (c == '+')
    return 62;
  if (c == '/')
    return 63;
  if (c == '=')
    return kPadding;
  return -1;
}

bool IsLeadingBlank(unsigned char c) { return c == '\t' || c == ' '; }

bool IsTrailingFiller(unsigned char c) { return c == '\t' || c == ' ' || c == '\n' || c == '\r' || c == '-'; }

// Narrows [in, in + len) to the text between the blanks and fillers; false
// when a byte met on the way is not ASCII.
bool TrimText(const unsigned char*& in, int& len) {
  while (len > 0) {
    if (in[0] >= 0x80)
      return false;
    if (!IsLeadingBlank(in[0]))
      break;
    ++in;
    --len;
  }
  while (len >= 4) {
    const unsigned char last = in[len - 1];
    if (last >= 0x80)
      return false;
    if (!IsTrailingFiller(last))
      break;
    --len;
  }
  return true;
}

}  // namespace

int BASE64_Decode(const unsigned char* in, int len, char* out) {
  if (!in || len < 0)
    return -1;
  // The length is judged after trimming: "TWFu" with a CR and LF behind it has 6 bytes but counts
  // as 4.
  if (!TrimText(in, len) || len % 4 != 0)
    return kNotBase64;
  const int bound = len / 4 * 3;
  if (!out)
    return bound;

  int written = 0;
  for (int group = 0; group < len; group += 4) {
    int s[4];
    for (int i = 0; i < 4; ++i) {
      s[i] = SextetOf(in[group + i]);
      if (s[i] < 0)
        return kNotBase64;
    }
    if (s[0] == kPadding || s[1] == kPadding)
      return kNotBase64;
    // "TWFu" has the sextets 19, 22, 5 and 46, which give 77, 97 and 110: "Man". "TQ==" stops
    // after its first byte, "M".
    out[written++] = static_cast<char>(s[0] << 2 | s[1] >> 4);
    if (s[2] == kPadding)
      return written;
    // The mask drops the bits that the previous byte already holds.
    out[written++] = static_cast<char>((s[1] << 4 | s[2] >> 2) & 0xFF);
    if (s[3] == kPadding)
      return written;
    out[written++] = static_cast<char>((s[2] << 6 | s[3]) & 0xFF);
  }
  return bound;
}
