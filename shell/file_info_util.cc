/*
 * Saves, reads, appends to and deletes files, reporting the outcome as a bool. A save writes a
 * temporary file, sets its permissions, closes it and only then renames it over the target, so a
 * failure at any step leaves the target as it was and removes the temporary file. WriteAll does
 * the writing for both saves and appends.
 */
#include "shell/file_info_util.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t written = write(fd, data, size);
    if (written < 0) {
      // A signal can interrupt the call before any byte is written; the same bytes are then tried
      // again.
      if (errno == EINTR)
        continue;
      return false;
    }
    // A write may take only part of the data: if 4 of 10 bytes went out, the next round starts at
    // byte 4 with 6 left.
    data += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

// Character devices such as /dev/null cannot be replaced by a rename; they
// are written in place.
bool IsCharacterDevice(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISCHR(info.st_mode);
}

bool WriteInPlace(const std::string& content, const std::string& path) {
  const int fd = open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd < 0)
    return false;
  const bool written = WriteAll(fd, content.data(), content.size());
  return close(fd) == 0 && written;
}

// The replaced file keeps its permissions; a new one gets what a plain fopen
// would have given it.
mode_t ModeForSave(const std::string& path) {
  struct stat info;
  if (stat(path.c_str(), &info) == 0)
    return info.st_mode & 07777;
  // The mask can be read only by setting it, hence the second call to put it back. A mask of 022
  // gives a new file 0644.
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

bool SaveFileInfo(std::string content, std::string path) {
  if (IsCharacterDevice(path))
    return WriteInPlace(content, path);

  std::string temp_path = path + ".XXXXXX";
  const int fd = mkstemp(temp_path.data());
  if (fd < 0)
    return false;
  bool ok = WriteAll(fd, content.data(), content.size());
  // mkstemp creates the file for its owner alone, so the mode has to be set. Here and below the
  // call stands before "&& ok", so it runs even after an earlier failure and the descriptor is
  // closed in every case.
  ok = fchmod(fd, ModeForSave(path)) == 0 && ok;
  ok = close(fd) == 0 && ok;
  if (ok && rename(temp_path.c_str(), path.c_str()) == 0)
    return true;
  unlink(temp_path.c_str());
  return false;
}

bool ReadFileInfo(std::string& out, std::string path) {
  std::ifstream file(path, std::ios::binary);
  if (!file.is_open())
    return false;
  std::ostringstream content;
  content << file.rdbuf();
  out = content.str();
  return true;
}

bool AddFileInfo(const char* data, std::string path, int length) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (fd < 0)
    return false;
  // A length of 0 or less writes nothing, but the file has been created by then.
  const bool written = length <= 0 || WriteAll(fd, data, static_cast<size_t>(length));
  return close(fd) == 0 && written;
}

bool DeleteDirectory(std::string path) {
  std::error_code error;
  const auto removed = std::filesystem::remove_all(path, error);
  return !error && removed != static_cast<std::uintmax_t>(-1) && removed > 0;
}
