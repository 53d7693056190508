/*
 * Wraps a GLib TLS certificate and an error code in the framework's reference-counted SSL info
 * interfaces. The info object holds the certificate object, which owns a GLib reference and reads
 * names and DER bytes from it on request. Principals copy their name, so they may outlive the
 * certificate they came from.
 */
#include "platform/framework/engine/ssl_info_impl.h"

#include <gio/gio.h>

#include <string>

namespace cef_engine {
namespace {

// The CN= part of a distinguished name such as "CN=tests,O=Tillora".
std::string CommonNameOf(const std::string& name) {
  // For "O=Lab, CN=host" the first part fails, `start` moves to 6, and " CN=host" loses its blank
  // and yields "host".
  for (size_t start = 0; start < name.size();) {
    size_t end = name.find(',', start);
    if (end == std::string::npos)
      end = name.size();
    std::string part = name.substr(start, end - start);
    // A part of blanks only is erased whole, as find_first_not_of then returns npos.
    part.erase(0, part.find_first_not_of(' '));
    if (part.compare(0, 3, "CN=") == 0)
      return part.substr(3);
    start = end + 1;
  }
  return std::string();
}

class PrincipalImpl : public CefX509CertPrincipal {
 public:
  // GLib may have no name to give; a std::string cannot be built from null, so that becomes an
  // empty name.
  explicit PrincipalImpl(const char* name) : name_(name ? name : "") {}

  CefString GetDisplayName() override {
    // A name without a CN part is shown in full rather than as nothing.
    const std::string common_name = CommonNameOf(name_);
    return common_name.empty() ? name_ : common_name;
  }
  CefString GetCommonName() override { return CommonNameOf(name_); }

 private:
  const std::string name_;

  IMPLEMENT_REFCOUNTING(PrincipalImpl);
};

class CertificateImpl : public CefX509Certificate {
 public:
  // Takes a reference of its own, released in the destructor, so the caller keeps its own.
  explicit CertificateImpl(GTlsCertificate* certificate)
      : certificate_(G_TLS_CERTIFICATE(g_object_ref(certificate))) {}
  ~CertificateImpl() override { g_object_unref(certificate_); }

  CefRefPtr<CefX509CertPrincipal> GetSubject() override { return Principal(g_tls_certificate_get_subject_name); }
  CefRefPtr<CefX509CertPrincipal> GetIssuer() override { return Principal(g_tls_certificate_get_issuer_name); }
  CefRefPtr<CefBinaryValue> GetDEREncoded() override {
    GByteArray* der = nullptr;
    // g_object_get returns a new reference to the byte array. It can be dropped once the binary
    // value has copied the bytes.
    g_object_get(certificate_, "certificate", &der, nullptr);
    CefRefPtr<CefBinaryValue> value = der ? CefBinaryValue::Create(der->data, der->len) : nullptr;
    if (der)
      g_byte_array_unref(der);
    return value;
  }

 private:
  // `read` returns a newly allocated string or null; the principal copies it before it is freed,
  // and g_free accepts null.
  CefRefPtr<CefX509CertPrincipal> Principal(gchar* (*read)(GTlsCertificate*)) {
    gchar* name = read(certificate_);
    CefRefPtr<CefX509CertPrincipal> principal = new PrincipalImpl(name);
    g_free(name);
    return principal;
  }

  GTlsCertificate* certificate_;

  IMPLEMENT_REFCOUNTING(CertificateImpl);
};

class SSLInfoImpl : public CefSSLInfo {
 public:
  SSLInfoImpl(CefRefPtr<CefX509Certificate> certificate, int status) : certificate_(certificate), status_(status) {}

  int GetCertStatus() override { return status_; }
  CefRefPtr<CefX509Certificate> GetX509Certificate() override { return certificate_; }

 private:
  const CefRefPtr<CefX509Certificate> certificate_;
  const int status_;

  IMPLEMENT_REFCOUNTING(SSLInfoImpl);
};

}  // namespace

// Without a certificate the info still carries the status, and GetX509Certificate returns null.
CefRefPtr<CefSSLInfo> MakeSSLInfo(GTlsCertificate* certificate, int status) {
  return new SSLInfoImpl(certificate ? new CertificateImpl(certificate) : nullptr, status);
}

}  // namespace cef_engine
