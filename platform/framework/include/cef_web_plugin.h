#pragma once

#include "include/base/cef_ref_counted.h"
#include "include/cef_string.h"

class CefRegisterCdmCallback : public virtual CefBaseRefCounted {};

// Registers a content decryption module; takes effect before CefInitialize.
void CefRegisterWidevineCdm(const CefString& path, CefRefPtr<CefRegisterCdmCallback> callback);

// One installed browser plugin.
class CefWebPluginInfo : public virtual CefBaseRefCounted {
 public:
  virtual CefString GetName() = 0;
  virtual CefString GetPath() = 0;
  virtual CefString GetVersion() = 0;
  virtual CefString GetDescription() = 0;
};

class CefWebPluginInfoVisitor : public virtual CefBaseRefCounted {
 public:
  // Plugin `count` of `total`, counted from 0; false stops the visit.
  virtual bool Visit(CefRefPtr<CefWebPluginInfo> info, int count, int total) = 0;
};

// Visits the installed plugins on the UI thread, then drops the visitor
// there. This engine has no plugins: the visitor is only dropped.
void CefVisitWebPluginInfo(CefRefPtr<CefWebPluginInfoVisitor> visitor);
