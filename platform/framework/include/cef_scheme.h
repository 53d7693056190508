#pragma once

#include "include/base/cef_ref_counted.h"
#include "include/cef_string.h"

class CefBrowser;
class CefFrame;
class CefRequest;
class CefResourceHandler;

// Handed to CefApp::OnRegisterCustomSchemes in every process.
class CefSchemeRegistrar {
 public:
  virtual ~CefSchemeRegistrar() = default;
  virtual bool AddCustomScheme(const CefString& scheme_name,
                               bool is_standard,
                               bool is_local,
                               bool is_display_isolated,
                               bool is_secure,
                               bool is_cors_enabled,
                               bool is_csp_bypassing) = 0;
};

// Makes resource handlers for the requests of one scheme (and domain).
// Called on the IO thread.
class CefSchemeHandlerFactory : public virtual CefBaseRefCounted {
 public:
  virtual CefRefPtr<CefResourceHandler> Create(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                               const CefString& scheme_name, CefRefPtr<CefRequest> request) = 0;
};

// `domain_name` empty matches every domain. Replaces an earlier factory of
// the same scheme and domain; a null factory removes it.
bool CefRegisterSchemeHandlerFactory(const CefString& scheme_name, const CefString& domain_name,
                                     CefRefPtr<CefSchemeHandlerFactory> factory);
bool CefClearSchemeHandlerFactories();
