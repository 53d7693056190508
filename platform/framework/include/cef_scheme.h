#pragma once

#include "include/base/cef_ref_counted.h"
#include "include/cef_string.h"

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
