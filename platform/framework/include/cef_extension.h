// A browser extension loaded into a request context.
#pragma once

#include "include/cef_values.h"

class CefExtension : public virtual CefBaseRefCounted {
 public:
  // Made from the extension's path: the same folder always gets the same
  // identifier, 32 letters from a to p.
  virtual CefString GetIdentifier() = 0;
  // The path it was loaded from, as given.
  virtual CefString GetPath() = 0;
  // The manifest it was loaded with.
  virtual CefRefPtr<CefDictionaryValue> GetManifest() = 0;
};
