#include "platform/descriptors.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

namespace platform {

namespace {

// Where /proc is not mounted, the descriptors below this are tried one by one:
// those a program is handed are among the first it has.
constexpr int TRIED_WITHOUT_PROC = 1024;

bool open_on(int fd, const struct stat& file) {
  struct stat st {};
  return fstat(fd, &st) == 0 && st.st_dev == file.st_dev && st.st_ino == file.st_ino;
}

}  // namespace

std::vector<int> descriptors_open_on(const struct stat& file, int except) {
  std::vector<int> found;
  DIR* fds = opendir("/proc/self/fd");
  if (fds == nullptr) {
    for (int fd = 0; fd < TRIED_WITHOUT_PROC; ++fd)
      if (fd != except && open_on(fd, file)) found.push_back(fd);
    return found;
  }
  while (dirent* entry = readdir(fds)) {
    char* end = nullptr;
    long fd = std::strtol(entry->d_name, &end, 10);
    if (end == entry->d_name || *end != '\0' || fd == dirfd(fds) || fd == except) continue;
    if (open_on(static_cast<int>(fd), file)) found.push_back(static_cast<int>(fd));
  }
  closedir(fds);
  std::sort(found.begin(), found.end());
  return found;
}

bool hand_on(int fd) {
  int flags = fcntl(fd, F_GETFD);
  return flags >= 0 && fcntl(fd, F_SETFD, flags & ~FD_CLOEXEC) == 0;
}

}  // namespace platform
