// The printer is the file PRINTER.TXT in the current directory. Each write goes
// to the file at once, so a report is kept up to the last line sent even when the
// program is stopped from outside.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/real.h"

namespace platform {

bool FilePrinter::write(std::string_view bytes) {
  if (fd_ < 0) {
    fd_ = ::open("PRINTER.TXT", O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0) return false;
  }
  while (!bytes.empty()) {
    ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

FilePrinter::~FilePrinter() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace platform
