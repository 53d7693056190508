/*
 * Keeps scheme handler factories in one mutex-guarded map and serves the framework's two global
 * calls from it. Registering stores the factory first and only then announces the scheme to the
 * web contexts, so a request through a newly added scheme finds its factory in place.
 */
#include "platform/framework/engine/scheme_registry.h"

#include <algorithm>
#include <cctype>

#include "platform/framework/engine/web_context.h"

namespace cef_engine {

std::string SchemeRegistry::Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

void SchemeRegistry::Register(const std::string& scheme, const std::string& domain,
                              CefRefPtr<CefSchemeHandlerFactory> factory) {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto key = std::make_pair(Lower(scheme), Lower(domain));
  if (factory)
    factories_[key] = factory;
  else
    factories_.erase(key);
}

void SchemeRegistry::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  factories_.clear();
}

CefRefPtr<CefSchemeHandlerFactory> SchemeRegistry::Find(const std::string& scheme, const std::string& domain) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = factories_.find(std::make_pair(Lower(scheme), Lower(domain)));
  // With ("app", "") and ("app", "one") registered, a lookup of ("App", "two") misses and takes
  // the empty-domain entry, while "ONE" hits its own.
  if (it == factories_.end())
    it = factories_.find(std::make_pair(Lower(scheme), std::string()));
  return it == factories_.end() ? nullptr : it->second;
}

SchemeRegistry& SchemeRegistry::Global() {
  // Never deleted, so threads still running at exit can go on using it.
  static SchemeRegistry* registry = new SchemeRegistry();
  return *registry;
}

}  // namespace cef_engine

bool CefRegisterSchemeHandlerFactory(const CefString& scheme_name, const CefString& domain_name,
                                     CefRefPtr<CefSchemeHandlerFactory> factory) {
  if (scheme_name.empty())
    return false;
  cef_engine::SchemeRegistry::Global().Register(scheme_name, domain_name, factory);
  cef_engine::WebContext::AddScheme(cef_engine::SchemeRegistry::Lower(scheme_name));
  return true;
}

bool CefClearSchemeHandlerFactories() {
  // Only the factories go: the schemes stay registered with the web contexts, and later lookups
  // return null.
  cef_engine::SchemeRegistry::Global().Clear();
  return true;
}
