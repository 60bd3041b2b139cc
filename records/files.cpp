// Random files mapped read-only and guarded against a cut, number text and the 4-byte
// single-precision format.
#include "records/files.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <utility>

#include "records/department.h"

namespace records {

namespace {

// The mappings of the open files, where the bus-error handler can find them. A
// file cut while it is mapped makes every read of a page past its new end a bus
// error; the handler puts a page of zeros in the missing page's place, marks the
// mapping, and the read goes on. Any other bus error goes to the handler that was
// there before (the terminal's), or ends the program as it would have.
struct GuardedMapping {
  std::atomic<const char*> start{nullptr};  // null: the place is free
  std::atomic<std::size_t> length{0};
  std::atomic<bool> faulted{false};
  int fd = -1;
  char name[64] = {};  // for the message; a longer name is cut
};

constexpr int GUARDED = 64;
GuardedMapping guarded[GUARDED];
struct sigaction previous_bus_action {};
std::uintptr_t page_size = 4096;

void on_bus_error(int sig, siginfo_t* info, void* context) {
  if (info && info->si_code > 0) {  // raised by a fault, not sent by a process
    const char* at = static_cast<const char*>(info->si_addr);
    for (GuardedMapping& m : guarded) {
      const char* start = m.start.load();
      if (!start || at < start || at >= start + m.length.load()) continue;
      void* page = reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(at) & ~(page_size - 1));
      if (mmap(page, page_size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) ==
          MAP_FAILED)
        break;
      m.faulted.store(true);
      return;  // the read is made again, and finds zeros
    }
  }
  if (previous_bus_action.sa_flags & SA_SIGINFO) {
    previous_bus_action.sa_sigaction(sig, info, context);
    return;
  }
  if (previous_bus_action.sa_handler != SIG_DFL && previous_bus_action.sa_handler != SIG_IGN) {
    previous_bus_action.sa_handler(sig);
    return;
  }
  // The default: the signal, pending until this handler returns, ends the process.
  signal(SIGBUS, SIG_DFL);
  raise(SIGBUS);
}

// Puts the handler in place unless it is there already; a handler set since (the
// terminal's) is the one it passes other bus errors to.
void guard_bus_errors() {
  struct sigaction current {};
  if (sigaction(SIGBUS, nullptr, &current) != 0) return;
  if ((current.sa_flags & SA_SIGINFO) && current.sa_sigaction == on_bus_error) return;
  page_size = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  struct sigaction action {};
  action.sa_sigaction = on_bus_error;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  previous_bus_action = current;
  sigaction(SIGBUS, &action, nullptr);
}

int guard_mapping(const char* start, std::size_t length, int fd, const std::string& name) {
  for (int i = 0; i < GUARDED; ++i) {
    GuardedMapping& m = guarded[i];
    if (m.start.load()) continue;
    m.faulted.store(false);
    m.length.store(length);
    m.fd = fd;
    std::size_t n = std::min(name.size(), sizeof m.name - 1);
    std::memcpy(m.name, name.data(), n);
    m.name[n] = '\0';
    m.start.store(start);
    return i;
  }
  return -1;
}

bool shorter_now(int fd, std::size_t size) {
  struct stat st {};
  return fd >= 0 && fstat(fd, &st) == 0 && static_cast<std::size_t>(st.st_size) < size;
}

}  // namespace

RandomFile::RandomFile(RandomFile&& other) noexcept
    : name_(std::move(other.name_)),
      record_length_(std::exchange(other.record_length_, 0)),
      data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      open_(std::exchange(other.open_, false)),
      fd_(std::exchange(other.fd_, -1)),
      slot_(std::exchange(other.slot_, -1)),
      copy_(std::move(other.copy_)) {
  if (!copy_.empty()) data_ = copy_.data();
}

RandomFile& RandomFile::operator=(RandomFile&& other) noexcept {
  if (this != &other) {
    close();
    name_ = std::move(other.name_);
    record_length_ = std::exchange(other.record_length_, 0);
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    open_ = std::exchange(other.open_, false);
    fd_ = std::exchange(other.fd_, -1);
    slot_ = std::exchange(other.slot_, -1);
    copy_ = std::move(other.copy_);
    if (!copy_.empty()) data_ = copy_.data();
  }
  return *this;
}

RandomFile::~RandomFile() { close(); }

namespace {

// The file's bytes, read with pread: as many as there are now, up to size.
std::string read_whole(int fd, std::size_t size) {
  std::string bytes(size, '\0');
  std::size_t got = 0;
  while (got < size) {
    ssize_t n = pread(fd, bytes.data() + got, size - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  bytes.resize(got);
  return bytes;
}

}  // namespace

bool RandomFile::open(const std::string& name, std::size_t record_length, Reading reading) {
  close();
  // Without O_NONBLOCK the open of a named pipe waits for a writer.
  int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  std::size_t size = static_cast<std::size_t>(st.st_size);
  // The mapping is the hot path's way: make bench on 10,000 members against the
  // file read whole with pread, RPT25 88 -> 15.9 ms, RPT19 113 -> 41.6 ms.
  if (size > 0 && reading == Reading::MAPPED) {
    guard_bus_errors();
    void* p = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (p == MAP_FAILED) {
      ::close(fd);
      return false;
    }
    data_ = static_cast<const char*>(p);
    slot_ = guard_mapping(data_, size, fd, name);
    if (slot_ < 0) {
      // No place to guard the mapping: the bytes are read into memory instead,
      // where a cut file cannot reach them.
      munmap(p, size);
      data_ = nullptr;
    }
  }
  if (size > 0 && slot_ < 0) {
    copy_ = read_whole(fd, size);
    size = copy_.size();
    data_ = copy_.data();
  }
  fd_ = fd;
  name_ = name;
  record_length_ = record_length;
  size_ = size;
  open_ = true;
  return true;
}

void RandomFile::close() {
  if (slot_ >= 0) {
    guarded[slot_].start.store(nullptr);
    munmap(const_cast<char*>(data_), size_);
  }
  if (fd_ >= 0) ::close(fd_);
  copy_.clear();
  slot_ = -1;
  fd_ = -1;
  data_ = nullptr;
  size_ = 0;
  open_ = false;
}

std::string_view RandomFile::record(std::size_t n) const {
  if (n < 1 || n > count()) return {};
  return std::string_view(data_ + (n - 1) * record_length_, record_length_);
}

bool RandomFile::faulted() const { return slot_ >= 0 && guarded[slot_].faulted.load(); }

bool RandomFile::changed() const { return faulted() || shorter_now(fd_, size_); }

void leave_if_changed(framework::Console& con) {
  for (GuardedMapping& m : guarded) {
    if (!m.start.load()) continue;
    if (m.faulted.load() || shorter_now(m.fd, m.length.load()))
      framework::leave_with_message(
          con, "FILE " + std::string(m.name) + " CHANGED WHILE BEING READ - PRESS ANY KEY");
  }
}

void note_damage(framework::Console& con, std::string_view what, DamageIn in) {
  if (!con.damage.empty()) return;
  con.damage = what;
  con.work_damage = in == DamageIn::WORK_FILE;
}

std::string damage_line(const framework::Console& con) {
  return con.work_damage ? con.damage : con.damage + ", SEE trainrec check";
}

void clear_damage(framework::Console& con) {
  con.damage.clear();
  con.work_damage = false;
}

void note_part_record(framework::Console& con, const RandomFile& file) {
  note_damage(con, file.name() + " ENDS IN A PART RECORD, NOT READ");
}

void end_record_walk(framework::Console& con, const RandomFile& file) {
  leave_if_changed(con);
  if (file.record_length() && file.size_bytes() % file.record_length() != 0)
    note_part_record(con, file);
}

void open_data_file(framework::Console& con, RandomFile& file, const std::string& name,
                    std::size_t record_length) {
  // An import cut short leaves files of two departments until trainrec finishes
  // it; the programs never change a department file, so they read none of them.
  if (import_journal_in("")) framework::leave_with_message(con, IMPORT_CUT_SHORT);
  if (!file.open(name, record_length))
    framework::leave_with_message(con,
                                  "FILE " + name + " IS MISSING OR UNREADABLE - PRESS ANY KEY");
}

void leave_for_missing_record(framework::Console& con, const RandomFile& file, std::size_t n) {
  leave_if_changed(con);  // a record gone because the file was cut says so
  framework::leave_with_message(
      con, "RECORD " + std::to_string(n) + " OF " + file.name() + " IS MISSING - PRESS ANY KEY");
}

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The extent of the number at the start of s (after the leading blanks): an optional
// sign, digits and at most one point.
struct NumberSpan {
  std::size_t start = 0;  // first character after the leading blanks
  std::size_t end = 0;    // one past the last character that belongs to the number
  bool negative = false;
  int digits = 0;
  bool point = false;
};

NumberSpan scan_number(std::string_view s) {
  NumberSpan n;
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  n.start = i;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) {
    n.negative = s[i] == '-';
    ++i;
  }
  for (; i < s.size(); ++i) {
    if (is_digit(s[i])) {
      ++n.digits;
    } else if (s[i] == '.' && !n.point) {
      n.point = true;
    } else {
      break;
    }
  }
  n.end = i;
  return n;
}

}  // namespace

float number_text(std::string_view field) {
  // The common case, a few plain digits, is read without any conversion call.
  std::size_t i = 0;
  while (i < field.size() && field[i] == ' ') ++i;
  uint32_t whole = 0;
  int count = 0;
  std::size_t j = i;
  while (j < field.size() && is_digit(field[j]) && count < 9) {
    whole = whole * 10 + static_cast<uint32_t>(field[j] - '0');
    ++j;
    ++count;
  }
  if (count > 0 && (j == field.size() || (field[j] != '.' && !is_digit(field[j]))))
    return static_cast<float>(whole);
  if (j == field.size()) return 0.0f;  // all blanks
  if (field[j] == '.' && count < 7) {
    // Digits with a point, a rate or an amount, of up to seven digits in all: the
    // quotient of two floats that hold their values exactly, the digits and a
    // power of ten, which the division rounds as the conversion of the text does.
    static constexpr float POWERS_OF_TEN[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f};
    std::size_t k = j + 1;
    int places = 0;
    while (k < field.size() && is_digit(field[k]) && count + places < 7) {
      whole = whole * 10 + static_cast<uint32_t>(field[k] - '0');
      ++k;
      ++places;
    }
    const bool ended = k == field.size() || (field[k] != '.' && !is_digit(field[k]));
    if (count + places > 0 && ended) return static_cast<float>(whole) / POWERS_OF_TEN[places];
  }

  NumberSpan n = scan_number(field);
  if (n.digits == 0) return 0.0f;
  std::string_view body = field.substr(n.start, n.end - n.start);
  if (!body.empty() && (body[0] == '-' || body[0] == '+')) body.remove_prefix(1);
  float value = 0.0f;
  auto result = std::from_chars(body.data(), body.data() + body.size(), value);
  if (result.ec == std::errc::result_out_of_range) {
    // Too large, or too small: a number below 1 is too small for a float (0).
    const std::string_view units = body.substr(0, body.find('.'));
    value = units.find_first_not_of('0') != std::string_view::npos ? HUGE_VALF : 0.0f;
  } else if (result.ec != std::errc()) {
    value = 0.0f;
  }
  return n.negative ? -value : value;
}

bool is_number_text(std::string_view field) {
  NumberSpan n = scan_number(field);
  if (n.start == field.size()) return true;  // all blanks
  if (n.digits == 0) return false;
  for (std::size_t i = n.end; i < field.size(); ++i)
    if (field[i] != ' ') return false;
  return true;
}

float single_to_float(const unsigned char bytes[4]) {
  int exponent = bytes[3];
  if (exponent == 0) return 0.0f;
  uint32_t mantissa = (1u << 23) | (static_cast<uint32_t>(bytes[2] & 0x7f) << 16) |
                      (static_cast<uint32_t>(bytes[1]) << 8) | bytes[0];
  double value = std::ldexp(static_cast<double>(mantissa), exponent - 128 - 24);
  return static_cast<float>((bytes[2] & 0x80) ? -value : value);
}

void float_to_single(float value, unsigned char bytes[4]) {
  bytes[0] = bytes[1] = bytes[2] = bytes[3] = 0;
  if (value == 0.0f || std::isnan(value)) return;
  bool negative = std::signbit(value);
  int exponent = 0;
  double fraction = std::frexp(std::fabs(static_cast<double>(value)), &exponent);  // [0.5, 1)
  uint32_t mantissa;
  if (std::isinf(value) || exponent + 128 > 255) {
    mantissa = (1u << 24) - 1;  // the largest value the format holds
    exponent = 255 - 128;
  } else if (exponent + 128 < 1) {
    return;  // too small for the format: 0
  } else {
    mantissa = static_cast<uint32_t>(std::ldexp(fraction, 24));
  }
  bytes[0] = static_cast<unsigned char>(mantissa & 0xff);
  bytes[1] = static_cast<unsigned char>((mantissa >> 8) & 0xff);
  bytes[2] = static_cast<unsigned char>(((mantissa >> 16) & 0x7f) | (negative ? 0x80 : 0));
  bytes[3] = static_cast<unsigned char>(exponent + 128);
}

}  // namespace records
