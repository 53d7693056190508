// The decoder of the printer bytes in print orders: its promised bound holds
// for every text and the bytes never run past a buffer of that bound.
#include <openssl/evp.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "fuzz/support/check.h"
#include "services/print/base64_decode.h"

namespace {

bool IsAlphabet(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

bool AllAlphabet(const uint8_t* data, size_t size) {
  for (size_t i = 0; i < size; ++i) {
    if (!IsAlphabet(data[i]))
      return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 20)
    return 0;
  const int length = static_cast<int>(size);
  const int bound = BASE64_Decode(data, length, nullptr);
  FUZZ_CHECK(bound == -2 || (bound >= 0 && bound <= length / 4 * 3), "the bound is three bytes per four characters");
  // Exactly as large as promised, so a byte written past it is reported.
  const size_t room = bound > 0 ? static_cast<size_t>(bound) : 0;
  std::unique_ptr<char[]> out(new char[room == 0 ? 1 : room]);
  const int written = BASE64_Decode(data, length, out.get());
  FUZZ_CHECK(bound >= 0 || written == bound, "text that is not Base64 is refused with or without a buffer");
  FUZZ_CHECK(written == -2 || (written >= 0 && written <= bound), "the decoded length never exceeds the bound");

  // Plain Base64 of whole groups: OpenSSL's decoder must agree byte for byte.
  if (size > 0 && size % 4 == 0 && AllAlphabet(data, size)) {
    std::unique_ptr<unsigned char[]> expected(new unsigned char[size / 4 * 3]);
    const int expected_length = EVP_DecodeBlock(expected.get(), data, length);
    FUZZ_CHECK(written == expected_length, "plain Base64 decodes to OpenSSL's length");
    FUZZ_CHECK(std::string(out.get(), static_cast<size_t>(written)) ==
                   std::string(reinterpret_cast<char*>(expected.get()), static_cast<size_t>(expected_length)),
               "plain Base64 decodes to OpenSSL's bytes");
  }
  return 0;
}
