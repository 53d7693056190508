#include "platform/framework/engine/random_token.h"

#include <openssl/rand.h>

#include <cstdio>
#include <cstdlib>

namespace cef_engine {

std::string RandomToken() {
  unsigned char bytes[16];
  // Without randomness no token can be trusted: better to stop than to
  // hand out a guessable one.
  if (RAND_bytes(bytes, sizeof(bytes)) != 1)
    std::abort();
  std::string token;
  for (unsigned char byte : bytes) {
    char digits[3];
    std::snprintf(digits, sizeof(digits), "%02x", byte);
    token += digits;
  }
  return token;
}

}  // namespace cef_engine
