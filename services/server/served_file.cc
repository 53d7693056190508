#include "services/server/served_file.h"

#include <fcntl.h>
#include <limits.h>
#include <linux/openat2.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/syscall.h>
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

// Never waits for a writer or a device, and never makes a terminal ours.
constexpr int kOpenFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0)
      close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

std::optional<std::string> RealPath(const std::string& path) {
  char resolved[PATH_MAX];
  if (!realpath(path.c_str(), resolved))
    return std::nullopt;
  return std::string(resolved);
}

// The kernel resolves the path and its links without ever leaving the
// folder; -1 with errno ENOSYS where it cannot.
int OpenBeneath(const std::string& folder, const std::string& relative) {
  Descriptor root(open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (root.get() < 0)
    return -1;
  open_how how = {};
  how.flags = kOpenFlags;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  long fd;
  do {
    fd = syscall(SYS_openat2, root.get(), relative.c_str(), &how, sizeof(how));
  } while (fd < 0 && errno == EAGAIN);
  return static_cast<int>(fd);
}

// Where that is not there: opens by name, then asks where the descriptor
// really leads.
int OpenAndCheck(const std::string& folder, const std::string& relative) {
  const std::optional<std::string> real_folder = RealPath(folder);
  if (!real_folder)
    return -1;
  Descriptor file(open((*real_folder + "/" + relative).c_str(), kOpenFlags));
  if (file.get() < 0)
    return -1;
  const std::optional<std::string> opened = RealPath("/proc/self/fd/" + std::to_string(file.get()));
  const std::string inside = *real_folder + "/";
  if (!opened || opened->compare(0, inside.size(), inside) != 0)
    return -1;
  return file.release();
}

}  // namespace

ServedFile::~ServedFile() {
  if (m_fd >= 0)
    close(m_fd);
}

std::optional<ServedFile> OpenServedFile(const std::string& folder, const std::string& target) {
  // A NUL would end the name the system sees but not the target the type
  // is chosen by.
  const std::string path = target.substr(0, target.find('?'));
  if (folder.empty() || path.empty() || path.front() != '/' || target.find('\0') != std::string::npos ||
      client::file_util::HasParentComponent(path))
    return std::nullopt;
  const size_t name_start = path.find_first_not_of('/');
  if (name_start == std::string::npos)
    return std::nullopt;
  const std::string relative = path.substr(name_start);
  int fd = OpenBeneath(folder, relative);
  if (fd < 0 && errno == ENOSYS)
    fd = OpenAndCheck(folder, relative);
  Descriptor file(fd);
  struct stat info;
  if (file.get() < 0 || fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode))
    return std::nullopt;
  return ServedFile(file.release(), info.st_size);
}

std::string ContentTypeForTarget(const std::string& target) {
  for (const ContentTypeRule& rule : kContentTypes) {
    if (target.find(rule.extension) != std::string::npos)
      return rule.content_type;
  }
  return std::string();
}
