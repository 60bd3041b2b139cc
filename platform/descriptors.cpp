#include "platform/descriptors.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

namespace platform {

std::vector<int> descriptors_open_on(const struct stat& file, int except) {
  std::vector<int> found;
  DIR* fds = opendir("/proc/self/fd");
  if (fds == nullptr) return found;
  while (dirent* entry = readdir(fds)) {
    char* end = nullptr;
    long fd = std::strtol(entry->d_name, &end, 10);
    if (end == entry->d_name || *end != '\0' || fd == dirfd(fds) || fd == except) continue;
    struct stat st {};
    if (fstat(static_cast<int>(fd), &st) == 0 && st.st_dev == file.st_dev &&
        st.st_ino == file.st_ino)
      found.push_back(static_cast<int>(fd));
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
