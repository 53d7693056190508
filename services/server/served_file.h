// Which file of the served folder a request target names, and how it is
// answered.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

// An open regular file of the served folder, read by descriptor so that
// what is sent is what was checked: a file replaced by name meanwhile (the
// hot update renames new versions into place) goes on being the old one for
// the answer already begun.
class ServedFile {
 public:
  ServedFile(int fd, off_t size) : m_fd(fd), m_size(size) {}
  ~ServedFile();
  ServedFile(ServedFile&& other) noexcept : m_fd(other.m_fd), m_size(other.m_size) { other.m_fd = -1; }
  ServedFile& operator=(ServedFile&&) = delete;
  ServedFile(const ServedFile&) = delete;
  ServedFile& operator=(const ServedFile&) = delete;

  int fd() const { return m_fd; }
  off_t size() const { return m_size; }

 private:
  int m_fd;
  off_t m_size;
};

// Opens the file that `target` names inside `folder`: the target up to its
// first "?", not percent-decoded. None unless the target begins with "/",
// holds no NUL and no ".." segment, and leads, links followed, to a regular
// file strictly inside the folder. Nothing is resolved twice: the check is
// made on the file actually opened, and the open never waits (a FIFO or a
// device is refused, not read).
std::optional<ServedFile> OpenServedFile(const std::string& folder, const std::string& target);

// The Content-Type of the answer, chosen by the whole target (query
// included); empty for none.
std::string ContentTypeForTarget(const std::string& target);
