// The printer is the file PRINTER.TXT in the current directory. Printed bytes are
// gathered in a buffer and appended to the file a buffer at a time, and always
// before the program waits for a key, starts another program or ends (by a signal
// too): what the screen shows as printed is in the file. Each report run is noted
// in PRINTER.LOG beside it right after its first bytes are written.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "platform/real.h"
#include "platform/signals.h"

namespace platform {

namespace {

// The one printer of the process, for the signal handler.
FilePrinter* live_printer = nullptr;

// A link, a second name, a pipe or a device under the name is refused: the bytes
// would land elsewhere, or the open or a write could wait for ever. The open never
// waits (O_NONBLOCK); what was opened is checked before anything is written. The
// descriptor, or -1. Safe in a signal handler.
int open_appending(const char* name) {
  int fd = ::open(
      name, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
  if (fd < 0) return -1;
  struct stat st {};
  int flags = -1;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1 ||
      (flags = fcntl(fd, F_GETFL)) < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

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
  if (log_fd_ >= 0) ::close(log_fd_);
}

bool FilePrinter::open_file() {
  fd_ = open_appending("PRINTER.TXT");
  return fd_ >= 0;
}

// Writes all of the bytes, a short write continued; false when a write fails.
bool FilePrinter::send(const char* bytes, std::size_t size) {
  std::size_t written = 0;
  const bool ok = write_all(fd_, {bytes, size}, write_call_, &written) == 0;
  sent_ += written;
  note_run(bytes, written);
  return ok;
}

bool FilePrinter::write_out_held() {
  const std::size_t held = held_.load(std::memory_order_relaxed);
  if (held == 0) return true;
  bool ok = fd_ >= 0 && send(buffer_.get(), held);
  held_.store(0, std::memory_order_relaxed);
  if (!ok) dropped();
  return ok;
}

void FilePrinter::dropped() {
  if (run_pending_ && run_start_ > sent_) run_start_ = sent_;
}

void FilePrinter::begin_run(const RunNote& note) {
  const std::string fields = run_line_fields(note, std::time(nullptr));
  auto line = std::make_unique<char[]>(RUN_LINE_START + fields.size());
  std::memcpy(line.get() + RUN_LINE_START, fields.data(), fields.size());
  SignalHold hold;
  run_line_.swap(line);
  run_line_size_ = fields.size();
  run_start_ = sent_ + held_.load(std::memory_order_relaxed);
  run_pending_ = true;
}

// The line goes out with one write, so that a line in the log is whole: a line
// cut short (the disk full) is passed over by the readers. Nothing here allocates:
// the signal handler comes here too.
void FilePrinter::note_run(const char* sent, std::size_t count) {
  if (!run_pending_ || run_start_ >= sent_) return;
  run_pending_ = false;
  const std::uint64_t begun = sent_ - count;
  const off_t end = ::lseek(fd_, 0, SEEK_CUR);  // past the bytes just appended
  const std::uint64_t back = sent_ - run_start_;
  if (run_start_ < begun || end < 0 || static_cast<std::uint64_t>(end) < back) return;
  const std::size_t checked = static_cast<std::size_t>(std::min<std::uint64_t>(RUN_CHECKED, back));
  char start[RUN_LINE_START];
  const std::size_t length =
      format_run_start(start, static_cast<std::uint64_t>(end) - back, checked,
                       run_check({sent + (run_start_ - begun), checked}));
  char* const line = run_line_.get() + RUN_LINE_START - length;
  std::memcpy(line, start, length);
  if (log_fd_ < 0) log_fd_ = open_appending(RUN_LOG_FILE);
  if (log_fd_ < 0) return;
  std::size_t size = length + run_line_size_;
  for (const char* at = line; size > 0;) {
    ssize_t n = ::write(log_fd_, at, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    at += n;
    size -= static_cast<std::size_t>(n);
  }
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
  if (!ok) {
    held_.store(0, std::memory_order_relaxed);
    dropped();
  }
  return ok;
}

bool FilePrinter::flush() {
  SignalHold hold;
  if (failed_) {
    failed_ = false;  // told once more; the next write tries again
    held_.store(0, std::memory_order_relaxed);
    dropped();
    return false;
  }
  return write_out_held();
}

}  // namespace platform
