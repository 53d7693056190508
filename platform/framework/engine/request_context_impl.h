#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "include/cef_request_context.h"
#include "platform/framework/engine/scheme_registry.h"

typedef struct _WebKitWebContext WebKitWebContext;

namespace cef_engine {

// Contexts that share storage share one Storage.
class RequestContextImpl : public CefRequestContext {
 public:
  struct Storage {
    Storage();
    // Names the storage's WebKit context.
    const uint64_t id;
    std::string cache_path;
    std::mutex extensions_mutex;
    std::map<std::string, CefRefPtr<CefExtension>> extensions;  // By identifier.
  };

  RequestContextImpl(bool is_global, std::shared_ptr<Storage> storage, CefRefPtr<CefRequestContextHandler> handler);

  bool IsSame(CefRefPtr<CefRequestContext> other) override;
  bool IsSharingWith(CefRefPtr<CefRequestContext> other) override;
  bool IsGlobal() override { return is_global_; }
  CefRefPtr<CefRequestContextHandler> GetHandler() override { return handler_; }
  CefString GetCachePath() override;
  bool RegisterSchemeHandlerFactory(const CefString& scheme_name, const CefString& domain_name,
                                    CefRefPtr<CefSchemeHandlerFactory> factory) override;
  bool ClearSchemeHandlerFactories() override;
  void LoadExtension(const CefString& root_directory, CefRefPtr<CefDictionaryValue> manifest,
                     CefRefPtr<CefExtensionHandler> handler) override;

  // This context's factory for the scheme and domain, else the global one.
  CefRefPtr<CefSchemeHandlerFactory> FindSchemeHandlerFactory(const std::string& scheme, const std::string& domain);
  const std::shared_ptr<Storage>& storage() const { return storage_; }
  // UI thread. The WebKit context of this context's storage.
  WebKitWebContext* web_context();
  // Any thread. The loaded extension with this identifier, or null.
  CefRefPtr<CefExtension> FindExtension(const std::string& identifier);

 private:
  // UI thread.
  void FinishExtensionLoad(const std::string& path, CefRefPtr<CefDictionaryValue> manifest, cef_errorcode_t error,
                           CefRefPtr<CefExtensionHandler> handler);

  const bool is_global_;
  std::shared_ptr<Storage> storage_;
  CefRefPtr<CefRequestContextHandler> handler_;
  SchemeRegistry schemes_;

  IMPLEMENT_REFCOUNTING(RequestContextImpl);
};

}  // namespace cef_engine
