// Every byte of a write to a descriptor.
#include "platform/write.h"

#include <cerrno>

namespace platform {

// Offers the unwritten rest of the view to the write call again and again, dropping from its front
// what each call took, until it is empty or an error is set.
int write_all(int fd, std::string_view bytes, WriteCall write_call, std::size_t* written) {
  const std::size_t size = bytes.size();
  int error = 0;
  while (!bytes.empty() && !error) {
    const ssize_t n = write_call(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0)
      error = errno;
    else if (n == 0)
      error = ENOSPC;
    else
      bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  // With 10 bytes given and 4 left in the view, 6 went.
  if (written) *written = size - bytes.size();
  return error;
}

}  // namespace platform
