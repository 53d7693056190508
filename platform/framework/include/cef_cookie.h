/*
 * Declares the shared cookie store as an abstract interface, a plain cookie record, and the object
 * a caller passes in to hear that a step has finished.
 */
#pragma once

#include <vector>

#include "include/base/cef_ref_counted.h"
#include "include/cef_string.h"

class CefCompletionCallback : public virtual CefBaseRefCounted {
 public:
  virtual void OnComplete() = 0;
};

class CefCookieManager : public virtual CefBaseRefCounted {
 public:
  static CefRefPtr<CefCookieManager> GetGlobalManager(CefRefPtr<CefCompletionCallback> callback);

  // Schemes that cookies are kept for besides http and https.
  virtual void SetSupportedSchemes(const std::vector<CefString>& schemes,
                                   CefRefPtr<CefCompletionCallback> callback) = 0;
};

struct CefCookie {
  CefString name;
  CefString value;
  CefString domain;
  CefString path;
  // With both flags false, a cookie may travel over plain http and page scripts can read it.
  bool secure = false;
  bool httponly = false;
};
