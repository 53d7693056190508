// Certificates made for one test run in a temporary folder: a certificate
// authority, leaves it signs for this machine and for another host, and a
// self-signed leaf. Nothing is kept.
#pragma once

#include <string>

#include "tests/support/temp_dir.h"

namespace websocket_test {

struct KeyPair {
  std::string certificate_file;  // PEM
  std::string key_file;          // PEM
};

class TestCertificates {
 public:
  TestCertificates();  // throws when OpenSSL cannot make them

  const std::string& ca_file() const { return ca_.certificate_file; }
  // For localhost and 127.0.0.1, signed by the authority.
  const KeyPair& local() const { return local_; }
  // For wrong.example only, signed by the authority.
  const KeyPair& wrong_host() const { return wrong_host_; }
  // For localhost and 127.0.0.1, signed by itself.
  const KeyPair& self_signed() const { return self_signed_; }

 private:
  test_support::TempDir folder_;
  KeyPair ca_, local_, wrong_host_, self_signed_;
};

}  // namespace websocket_test
