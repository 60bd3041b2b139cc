// Random files mapped read-only, number text and the 4-byte single-precision format.
#include "records/files.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <utility>

namespace records {

RandomFile::RandomFile(RandomFile&& other) noexcept
    : name_(std::move(other.name_)),
      record_length_(std::exchange(other.record_length_, 0)),
      data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      open_(std::exchange(other.open_, false)) {}

RandomFile& RandomFile::operator=(RandomFile&& other) noexcept {
  if (this != &other) {
    close();
    name_ = std::move(other.name_);
    record_length_ = std::exchange(other.record_length_, 0);
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    open_ = std::exchange(other.open_, false);
  }
  return *this;
}

RandomFile::~RandomFile() { close(); }

bool RandomFile::open(const std::string& name, std::size_t record_length) {
  close();
  int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  const char* data = nullptr;
  std::size_t size = static_cast<std::size_t>(st.st_size);
  if (size > 0) {
    void* p = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (p == MAP_FAILED) {
      ::close(fd);
      return false;
    }
    data = static_cast<const char*>(p);
  }
  ::close(fd);  // the mapping stays valid without the descriptor
  name_ = name;
  record_length_ = record_length;
  data_ = data;
  size_ = size;
  open_ = true;
  return true;
}

void RandomFile::close() {
  if (data_) munmap(const_cast<char*>(data_), size_);
  data_ = nullptr;
  size_ = 0;
  open_ = false;
}

std::string_view RandomFile::record(std::size_t n) const {
  if (n < 1 || n > count()) return {};
  return std::string_view(data_ + (n - 1) * record_length_, record_length_);
}

void open_data_file(framework::Console& con, RandomFile& file, const std::string& name,
                    std::size_t record_length) {
  if (!file.open(name, record_length))
    framework::leave_with_message(con,
                                  "FILE " + name + " IS MISSING OR UNREADABLE - PRESS ANY KEY");
}

void leave_for_missing_record(framework::Console& con, const RandomFile& file, std::size_t n) {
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

  NumberSpan n = scan_number(field);
  if (n.digits == 0) return 0.0f;
  std::string_view body = field.substr(n.start, n.end - n.start);
  if (!body.empty() && (body[0] == '-' || body[0] == '+')) body.remove_prefix(1);
  float value = 0.0f;
  auto result = std::from_chars(body.data(), body.data() + body.size(), value);
  if (result.ec == std::errc::result_out_of_range)
    value = HUGE_VALF;
  else if (result.ec != std::errc())
    value = 0.0f;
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
