/*
 * Builds certificates with OpenSSL and leaves them as PEM files for servers and clients to load.
 * The constructor makes the authority first, because its certificate and key sign the next two
 * leaves; the last leaf signs itself. For each, NewCertificate fills in and signs the certificate,
 * Write stores it beside its key, and Require turns a failed check into an exception. The OpenSSL
 * objects end with the constructor, so what remains is the files in folder_ and their paths.
 */
#include "tests/services/websocket/test_certificates.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace websocket_test {
namespace {

struct KeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertificateFree {
  void operator()(X509* certificate) const { X509_free(certificate); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Certificate = std::unique_ptr<X509, CertificateFree>;

void Require(bool ok, const char* what) {
  if (!ok)
    throw std::runtime_error(std::string("test certificate: ") + what);
}

Key NewKey() {
  Key key(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
  Require(key != nullptr, "key");
  return key;
}

// `value` is in OpenSSL's configuration syntax, such as "CA:FALSE". With no configuration database
// in the context, it must be complete in itself and cannot refer to a section.
void AddExtension(X509* certificate, X509* issuer, int nid, const char* value) {
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
  Require(extension && X509_add_ext(certificate, extension, -1) == 1, "extension");
  // X509_add_ext stored a copy, so this one is still ours to free.
  X509_EXTENSION_free(extension);
}

// `issuer` and `issuer_key` null: self-signed.
Certificate NewCertificate(const char* common_name, EVP_PKEY* key, X509* issuer, EVP_PKEY* issuer_key,
                           bool authority, const char* alt_names, long serial) {
  Certificate certificate(X509_new());
  X509* self = certificate.get();
  // X.509 counts versions from zero: 2 means version 3, the one that has extensions.
  Require(X509_set_version(self, 2) == 1 && ASN1_INTEGER_set(X509_get_serialNumber(self), serial) == 1, "serial");
  // Starting an hour back keeps the certificate valid at once when two clocks differ a little; it
  // ends a day from now.
  X509_gmtime_adj(X509_getm_notBefore(self), -3600);
  X509_gmtime_adj(X509_getm_notAfter(self), 24 * 3600);
  Require(X509_set_pubkey(self, key) == 1, "public key");
  X509_NAME* name = X509_get_subject_name(self);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(common_name), -1, -1,
                             0);
  // A self-signed certificate takes the issuer's name from itself, so its subject must be filled
  // in before this step.
  X509* signer = issuer ? issuer : self;
  Require(X509_set_issuer_name(self, X509_get_subject_name(signer)) == 1, "issuer");
  AddExtension(self, signer, NID_basic_constraints, authority ? "critical,CA:TRUE" : "CA:FALSE");
  AddExtension(self, signer, NID_key_usage,
               authority ? "critical,keyCertSign,cRLSign" : "critical,digitalSignature,keyEncipherment");
  // The host names go here and not just into the common name, since clients match the host against
  // these entries. The authority passes null and gets neither extension.
  if (alt_names) {
    AddExtension(self, signer, NID_ext_key_usage, "serverAuth");
    AddExtension(self, signer, NID_subject_alt_name, alt_names);
  }
  // Must stay last: the signature covers all the fields set above. On success X509_sign returns
  // the signature's size, hence the test for more than zero.
  Require(X509_sign(self, issuer_key ? issuer_key : key, EVP_sha256()) > 0, "signature");
  return certificate;
}

// The key is written without a passphrase, as no cipher is given. Both files are flushed and
// closed when the function returns, so the pair can be loaded from then on.
KeyPair Write(const test_support::TempDir& folder, const std::string& name, X509* certificate, EVP_PKEY* key) {
  KeyPair pair{folder.Child(name + ".pem"), folder.Child(name + ".key")};
  std::unique_ptr<FILE, int (*)(FILE*)> cert_out(std::fopen(pair.certificate_file.c_str(), "w"), std::fclose);
  std::unique_ptr<FILE, int (*)(FILE*)> key_out(std::fopen(pair.key_file.c_str(), "w"), std::fclose);
  Require(cert_out && key_out && PEM_write_X509(cert_out.get(), certificate) == 1 &&
              PEM_write_PrivateKey(key_out.get(), key, nullptr, nullptr, 0, nullptr, nullptr) == 1,
          "files");
  return pair;
}

}  // namespace

TestCertificates::TestCertificates() {
  const char* local_names = "DNS:localhost,IP:127.0.0.1";
  Key ca_key = NewKey();
  Certificate ca = NewCertificate("tillora test authority", ca_key.get(), nullptr, nullptr, true, nullptr, 1);
  ca_ = Write(folder_, "ca", ca.get(), ca_key.get());

  Key local_key = NewKey();
  // The certificate is a temporary that lives to the end of this whole statement, so the pointer
  // taken from it stays valid throughout Write.
  local_ = Write(folder_, "local",
                 NewCertificate("localhost", local_key.get(), ca.get(), ca_key.get(), false, local_names, 2).get(),
                 local_key.get());
  Key wrong_key = NewKey();
  wrong_host_ = Write(
      folder_, "wrong",
      NewCertificate("wrong.example", wrong_key.get(), ca.get(), ca_key.get(), false, "DNS:wrong.example", 3).get(),
      wrong_key.get());
  Key self_key = NewKey();
  self_signed_ = Write(folder_, "self",
                       NewCertificate("localhost", self_key.get(), nullptr, nullptr, false, local_names, 4).get(),
                       self_key.get());
}

}  // namespace websocket_test
