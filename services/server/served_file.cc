#include "services/server/served_file.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "shell/file_util.h"

namespace {

struct ContentTypeRule {
  const char* extension;
  const char* content_type;
};

// Tested in this order; the first hit wins.
constexpr ContentTypeRule kContentTypes[] = {
    {".jpg", "image/jpeg"},
    {".png", "image/png"},
    {".html", "text/html"},
    {".htm", "text/html"},
};

std::optional<std::string> RealPath(const std::string& path) {
  char resolved[PATH_MAX];
  if (!realpath(path.c_str(), resolved))
    return std::nullopt;
  return std::string(resolved);
}

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0)
      close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

std::optional<std::string> ResolveServedFile(const std::string& folder, const std::string& target) {
  const std::string path = target.substr(0, target.find('?'));
  if (path.empty() || path.front() != '/' || client::file_util::HasParentComponent(path))
    return std::nullopt;
  const std::optional<std::string> real_folder = RealPath(folder);
  const std::optional<std::string> real_file = RealPath(folder + path);
  if (!real_folder || !real_file)
    return std::nullopt;
  const std::string inside = *real_folder + "/";
  if (real_file->compare(0, inside.size(), inside) != 0)
    return std::nullopt;
  return real_file;
}

std::string ContentTypeForTarget(const std::string& target) {
  for (const ContentTypeRule& rule : kContentTypes) {
    if (target.find(rule.extension) != std::string::npos)
      return rule.content_type;
  }
  return std::string();
}

std::optional<std::string> ReadServedFile(const std::string& path) {
  // The resolved path holds no links; one put in its place since is not
  // followed.
  FileDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  struct stat info;
  if (file.get() < 0 || fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode))
    return std::nullopt;
  std::string content;
  char chunk[65536];
  ssize_t read_size;
  while ((read_size = read(file.get(), chunk, sizeof(chunk))) != 0) {
    if (read_size < 0) {
      if (errno == EINTR)
        continue;
      return std::nullopt;
    }
    content.append(chunk, static_cast<size_t>(read_size));
  }
  return content;
}
