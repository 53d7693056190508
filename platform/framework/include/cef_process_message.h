// A named message with an argument list, sent between the browser and a
// renderer process.
#pragma once

#include "include/cef_values.h"

class CefProcessMessage : public virtual CefBaseRefCounted {
 public:
  static CefRefPtr<CefProcessMessage> Create(const CefString& name);

  bool IsValid() const { return true; }
  bool IsReadOnly() const { return false; }
  CefRefPtr<CefProcessMessage> Copy() const;
  CefString GetName() const { return name_; }
  CefRefPtr<CefListValue> GetArgumentList() const { return arguments_; }

 private:
  explicit CefProcessMessage(const CefString& name);

  CefString name_;
  CefRefPtr<CefListValue> arguments_;

  IMPLEMENT_REFCOUNTING(CefProcessMessage);
};
