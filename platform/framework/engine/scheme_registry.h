// Scheme handler factories by scheme and domain.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "include/cef_scheme.h"

namespace cef_engine {

class SchemeRegistry {
 public:
  // A null factory removes the entry.
  void Register(const std::string& scheme, const std::string& domain, CefRefPtr<CefSchemeHandlerFactory> factory);
  void Clear();
  // The factory for exactly this domain, else the scheme's catch-all.
  CefRefPtr<CefSchemeHandlerFactory> Find(const std::string& scheme, const std::string& domain);

  // The registry of CefRegisterSchemeHandlerFactory.
  static SchemeRegistry& Global();
  // Scheme and domain names match in any letter case.
  static std::string Lower(std::string text);

 private:
  std::mutex mutex_;
  std::map<std::pair<std::string, std::string>, CefRefPtr<CefSchemeHandlerFactory>> factories_;
};

}  // namespace cef_engine
