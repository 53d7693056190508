/*
 * Describes a TLS certificate and its status through abstract, getter-only interfaces: a
 * CefSSLInfo leads to the certificate, which gives its subject and issuer as principals and its
 * DER encoding as a binary value.
 */
#pragma once

#include <vector>

#include "include/cef_values.h"

class CefX509CertPrincipal : public virtual CefBaseRefCounted {
 public:
  virtual CefString GetDisplayName() = 0;
  virtual CefString GetCommonName() = 0;
};

class CefX509Certificate : public virtual CefBaseRefCounted {
 public:
  virtual CefRefPtr<CefX509CertPrincipal> GetSubject() = 0;
  virtual CefRefPtr<CefX509CertPrincipal> GetIssuer() = 0;
  virtual CefRefPtr<CefBinaryValue> GetDEREncoded() = 0;
};

class CefSSLInfo : public virtual CefBaseRefCounted {
 public:
  virtual int GetCertStatus() = 0;
  virtual CefRefPtr<CefX509Certificate> GetX509Certificate() = 0;
};
