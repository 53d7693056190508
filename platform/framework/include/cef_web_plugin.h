#pragma once

#include "include/base/cef_ref_counted.h"
#include "include/cef_string.h"

class CefRegisterCdmCallback : public virtual CefBaseRefCounted {};

// Registers a content decryption module; takes effect before CefInitialize.
void CefRegisterWidevineCdm(const CefString& path, CefRefPtr<CefRegisterCdmCallback> callback);
