/*
 * Streams a file through OpenSSL's digest in 64 KiB blocks, so memory use does not grow with the
 * file, and writes the result as hexadecimal text. A failed step returns an empty string, and the
 * two deleters close the file and free the context on every way out.
 */
#include "shell/md5_util.h"

#include <openssl/evp.h>
#include <sys/stat.h>

#include <cstdio>
#include <memory>

namespace {

struct FileCloser {
  void operator()(FILE* file) const { std::fclose(file); }
};

struct DigestContextFree {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

}  // namespace

std::string getFileMd5(std::string path) {
  std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file)
    return std::string();
  struct stat info;
  // Examines the opened file rather than the path, so the file checked is the one that is read.
  if (fstat(fileno(file.get()), &info) != 0 || !S_ISREG(info.st_mode))
    return std::string();

  std::unique_ptr<EVP_MD_CTX, DigestContextFree> context(EVP_MD_CTX_new());
  if (!context || EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr) != 1)
    return std::string();
  unsigned char buffer[65536];
  size_t read;
  while ((read = std::fread(buffer, 1, sizeof(buffer), file.get())) > 0) {
    if (EVP_DigestUpdate(context.get(), buffer, read) != 1)
      return std::string();
  }
  // fread returns 0 at the end and on an error alike; without this test a partly read file would
  // get a digest.
  if (std::ferror(file.get()))
    return std::string();

  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int digest_length = 0;
  if (EVP_DigestFinal_ex(context.get(), digest, &digest_length) != 1)
    return std::string();
  static const char kHex[] = "0123456789ABCDEF";
  std::string hex;
  for (unsigned int i = 0; i < digest_length; ++i) {
    // High half first: the byte 0xA7 becomes "A", then "7".
    hex.push_back(kHex[digest[i] >> 4]);
    hex.push_back(kHex[digest[i] & 0x0F]);
  }
  return hex;
}
