/*
 * Derives an extension's identifier from its path alone, so one path gives one identifier whatever
 * the manifest holds.
 */
#include "platform/framework/engine/extension_impl.h"

#include <openssl/sha.h>

namespace cef_engine {

// path_ is declared before identifier_ and so is set first; the hash must read path_, as `path`
// has been moved from.
ExtensionImpl::ExtensionImpl(std::string path, CefRefPtr<CefDictionaryValue> manifest)
    : path_(std::move(path)), identifier_(ExtensionIdentifier(path_)), manifest_(manifest) {}

std::string ExtensionIdentifier(const std::string& path) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(path.data()), path.size(), digest);
  std::string identifier;
  for (int i = 0; i < 16; ++i) {
    // High half first: the byte 0x3F becomes "dp".
    identifier += static_cast<char>('a' + (digest[i] >> 4));
    identifier += static_cast<char>('a' + (digest[i] & 0x0F));
  }
  return identifier;
}

}  // namespace cef_engine
