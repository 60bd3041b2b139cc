// Every byte of a write to a descriptor.
#include "platform/write.h"

#include <cerrno>

namespace platform {

int write_all(int fd, std::string_view bytes, WriteCall write_call) {
  while (!bytes.empty()) {
    const ssize_t n = write_call(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return ENOSPC;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

}  // namespace platform
