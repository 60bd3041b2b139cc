// The printer is the file PRINTER.TXT in the current directory. Printed bytes are
// gathered in a buffer and appended to the file a buffer at a time, and always
// before the program waits for a key, starts another program or ends (by a signal
// too): what the screen shows as printed is in the file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/real.h"
#include "platform/signals.h"

namespace platform {

namespace {

// The one printer of the process, for the signal handler.
FilePrinter* live_printer = nullptr;

}  // namespace

FilePrinter::FilePrinter(WriteCall write_call)
    : write_call_(write_call), buffer_(new char[BUFFER_SIZE]) {
  live_printer = this;
  set_printer_rescue([] {
    if (live_printer != nullptr) live_printer->write_out_held();
  });
}

FilePrinter::~FilePrinter() {
  flush();
  {
    SignalHold hold;
    if (live_printer == this) live_printer = nullptr;
  }
  if (fd_ >= 0) ::close(fd_);
}

// A link, a second name, a pipe or a device under the name is refused: the bytes
// would land elsewhere, or the open or a write could wait for ever. The open never
// waits (O_NONBLOCK); what was opened is checked before anything is written.
bool FilePrinter::open_file() {
  int fd =
      ::open("PRINTER.TXT",
             O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1) {
    ::close(fd);
    return false;
  }
  int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  return true;
}

// Writes all of the bytes, a short write continued; false when a write fails.
bool FilePrinter::send(const char* bytes, std::size_t size) {
  return write_all(fd_, {bytes, size}, write_call_) == 0;
}

bool FilePrinter::write_out_held() {
  const std::size_t held = held_.load(std::memory_order_relaxed);
  if (held == 0) return true;
  bool ok = fd_ >= 0 && send(buffer_.get(), held);
  held_.store(0, std::memory_order_relaxed);
  return ok;
}

bool FilePrinter::write(std::string_view bytes) {
  // The usual case, bytes that fit while the file is open, without a signal hold
  // (an item costs little more than its copy): copied in, then counted, so that a
  // signal in between finds the buffer as it was.
  const std::size_t held = held_.load(std::memory_order_relaxed);
  if (fd_ < 0 || failed_ || bytes.size() > BUFFER_SIZE - held) return write_through(bytes);
  std::memcpy(buffer_.get() + held, bytes.data(), bytes.size());
  std::atomic_signal_fence(std::memory_order_release);
  held_.store(held + bytes.size(), std::memory_order_relaxed);
  return true;
}

bool FilePrinter::write_through(std::string_view bytes) {
  SignalHold hold;
  if (failed_) return false;  // the rest of this run cannot go after what was lost
  if (fd_ < 0 && !open_file()) {
    failed_ = true;
    return false;
  }
  bool ok = bytes.size() <= BUFFER_SIZE - held_.load(std::memory_order_relaxed) || write_out_held();
  if (ok && bytes.size() < BUFFER_SIZE) {
    const std::size_t now = held_.load(std::memory_order_relaxed);
    std::memcpy(buffer_.get() + now, bytes.data(), bytes.size());
    held_.store(now + bytes.size(), std::memory_order_relaxed);
  } else if (ok) {
    ok = send(bytes.data(), bytes.size());
  }
  failed_ = !ok;
  if (!ok) held_.store(0, std::memory_order_relaxed);
  return ok;
}

bool FilePrinter::flush() {
  SignalHold hold;
  if (failed_) {
    failed_ = false;  // told once more; the next write tries again
    held_.store(0, std::memory_order_relaxed);
    return false;
  }
  return write_out_held();
}

}  // namespace platform
