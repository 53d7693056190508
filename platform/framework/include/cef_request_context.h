#pragma once

#include "include/cef_extension_handler.h"
#include "include/cef_scheme.h"
#include "include/cef_string.h"

struct CefRequestContextSettings {
  CefString cache_path;
  int persist_session_cookies = 0;
  int ignore_certificate_errors = 0;
};

class CefRequestContextHandler : public virtual CefBaseRefCounted {};

// Where a browser's cookies, cache and scheme handlers live. Browsers of one
// context share them.
class CefRequestContext : public virtual CefBaseRefCounted {
 public:
  static CefRefPtr<CefRequestContext> GetGlobalContext();
  static CefRefPtr<CefRequestContext> CreateContext(const CefRequestContextSettings& settings,
                                                    CefRefPtr<CefRequestContextHandler> handler);
  // A new context that shares storage with `other`.
  static CefRefPtr<CefRequestContext> CreateContext(CefRefPtr<CefRequestContext> other,
                                                    CefRefPtr<CefRequestContextHandler> handler);

  virtual bool IsSame(CefRefPtr<CefRequestContext> other) = 0;
  virtual bool IsSharingWith(CefRefPtr<CefRequestContext> other) = 0;
  virtual bool IsGlobal() = 0;
  virtual CefRefPtr<CefRequestContextHandler> GetHandler() = 0;
  virtual CefString GetCachePath() = 0;
  virtual bool RegisterSchemeHandlerFactory(const CefString& scheme_name, const CefString& domain_name,
                                            CefRefPtr<CefSchemeHandlerFactory> factory) = 0;
  virtual bool ClearSchemeHandlerFactories() = 0;
  // Any thread. Loads the extension in the folder `root_directory` with
  // `manifest`, or with the folder's manifest.json when `manifest` is null;
  // `handler` hears the outcome. Contexts that share storage share their
  // extensions; a browser whose first URL is "chrome-extension://<id>/..." of
  // a loaded extension hosts that extension, and the engine serves such URLs
  // from the extension's folder.
  virtual void LoadExtension(const CefString& root_directory, CefRefPtr<CefDictionaryValue> manifest,
                             CefRefPtr<CefExtensionHandler> handler) = 0;
};
