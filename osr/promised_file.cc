/*
 * Saves the contents of a drag as a new file in a given folder. WritePromisedFile reduces the
 * offered name to a single path component, creates a file under that name or a numbered one, and
 * streams the contents through a FileWriteHandler. It then compares the bytes written with the
 * size asked beforehand and removes the file if they differ. Creation and removal both go through
 * one open descriptor of the folder, so they act on the same folder even if its path changes
 * meanwhile.
 */
#include "osr/promised_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "include/cef_stream.h"

namespace client {
namespace {

// Tried before giving up on a folder full of files of the same name.
constexpr int kMaxNameAttempts = 1000;

// A file of the receiver's folder, open for writing.
class FileWriteHandler : public CefWriteHandler {
 public:
  // The descriptor is borrowed: WritePromisedFile opens and closes it.
  explicit FileWriteHandler(int fd) : fd_(fd) {}

  size_t Write(const void* ptr, size_t size, size_t n) override {
    if (size == 0 || n == 0)
      return 0;
    const size_t bytes = size * n;
    // Catches a product that wrapped: with 64 bits, a size of 2^63 times 3 wraps to 2^63, and
    // dividing gives 1 instead of 3.
    if (bytes / size != n)
      return 0;
    size_t done = 0;
    // A write may take fewer bytes than offered, so the rest is offered again; an interrupted call
    // is simply repeated.
    while (done < bytes) {
      const ssize_t wrote = ::write(fd_, static_cast<const char*>(ptr) + done, bytes - done);
      if (wrote < 0 && errno == EINTR)
        continue;
      if (wrote <= 0)
        break;
      done += static_cast<size_t>(wrote);
    }
    // Counts whole items, as fwrite does: 10 bytes of 4-byte items are 2.
    return done / size;
  }
  int Seek(int64_t offset, int whence) override { return ::lseek(fd_, offset, whence) < 0 ? -1 : 0; }
  int64_t Tell() override { return ::lseek(fd_, 0, SEEK_CUR); }
  int Flush() override { return 0; }
  bool MayBlock() override { return true; }

 private:
  const int fd_;

  IMPLEMENT_REFCOUNTING(FileWriteHandler);
};

// "name.ext" as "name (n).ext"; a leading dot starts no extension.
std::string NumberedName(const std::string& name, int n) {
  // Only the last dot counts: "a.tar.gz" with 2 becomes "a.tar (2).gz", and ".profile" becomes
  // ".profile (2)".
  const size_t dot = name.rfind('.');
  const bool has_extension = dot != std::string::npos && dot != 0;
  const std::string stem = has_extension ? name.substr(0, dot) : name;
  const std::string extension = has_extension ? name.substr(dot) : std::string();
  return stem + " (" + std::to_string(n) + ")" + extension;
}

// Creates a file that was not there, never through a link. Answers its
// descriptor and sets `created` to the name it got; -1 on failure.
int CreateUnique(int folder, const std::string& name, std::string& created) {
  for (int n = 1; n <= kMaxNameAttempts; ++n) {
    const std::string candidate = n == 1 ? name : NumberedName(name, n);
    // O_EXCL makes the check and the creation one step, so a file that appears in between is not
    // overwritten.
    const int fd = ::openat(folder, candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) {
      created = candidate;
      return fd;
    }
    // Only a taken name is worth another number; other errors end the search.
    if (errno != EEXIST)
      return -1;
  }
  return -1;
}

}  // namespace

std::string PromisedFileName(const std::string& name) {
  const size_t slash = name.rfind('/');
  const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  if (base.empty() || base == "." || base == "..")
    return std::string();
  // The cast matters where char is signed: bytes of UTF-8 text above 0x7f would be negative there
  // and be refused as control characters.
  for (const char c : base) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
      return std::string();
  }
  return base;
}

std::string WritePromisedFile(const std::string& folder, CefRefPtr<CefDragData> drag_data) {
  if (!drag_data)
    return std::string();
  // Without a writer the call only answers the size.
  const size_t expected = drag_data->GetFileContents(nullptr);
  const std::string name = PromisedFileName(drag_data->GetFileName().ToString());
  if (expected == 0 || name.empty())
    return std::string();
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0)
    return std::string();
  std::string created;
  const int fd = CreateUnique(dir, name, created);
  if (fd < 0) {
    ::close(dir);
    return std::string();
  }
  size_t written = 0;
  {
    // The block drops this reference to the writer before the descriptor is closed.
    CefRefPtr<CefStreamWriter> writer = CefStreamWriter::CreateForHandler(new FileWriteHandler(fd));
    written = drag_data->GetFileContents(writer);
  }
  // Some file systems report a failed write only on closing, so that result counts too.
  const bool closed = ::close(fd) == 0;
  if (written != expected || !closed) {
    ::unlinkat(dir, created.c_str(), 0);
    ::close(dir);
    return std::string();
  }
  ::close(dir);
  return folder + "/" + created;
}

}  // namespace client
