#pragma once

#include <string>

#include "include/cef_extension.h"

namespace cef_engine {

class ExtensionImpl : public CefExtension {
 public:
  ExtensionImpl(std::string path, CefRefPtr<CefDictionaryValue> manifest);

  CefString GetIdentifier() override { return identifier_; }
  CefString GetPath() override { return path_; }
  CefRefPtr<CefDictionaryValue> GetManifest() override { return manifest_; }

  const std::string& identifier() const { return identifier_; }
  const std::string& path() const { return path_; }

 private:
  const std::string path_;
  const std::string identifier_;
  const CefRefPtr<CefDictionaryValue> manifest_;

  IMPLEMENT_REFCOUNTING(ExtensionImpl);
};

// The identifier of the extension at `path`: the first 16 bytes of the
// path's SHA-256 digest, each half-byte written as a letter from a to p.
std::string ExtensionIdentifier(const std::string& path);

}  // namespace cef_engine
