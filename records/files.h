// Random files of fixed-length records, opened read-only and mapped into memory.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "framework/console.h"

namespace records {

class RandomFile {
 public:
  RandomFile() = default;
  RandomFile(const RandomFile&) = delete;
  RandomFile& operator=(const RandomFile&) = delete;
  RandomFile(RandomFile&& other) noexcept;
  RandomFile& operator=(RandomFile&& other) noexcept;
  ~RandomFile();

  // Opens an existing file read-only; never creates one. False when it cannot be
  // opened or read.
  bool open(const std::string& name, std::size_t record_length);
  void close();
  bool is_open() const { return open_; }

  const std::string& name() const { return name_; }
  std::size_t record_length() const { return record_length_; }
  std::size_t size_bytes() const { return size_; }
  // The file length divided by the record length.
  std::size_t count() const { return record_length_ ? size_ / record_length_ : 0; }
  // Record n (from 1), all its bytes; empty when n is out of range.
  std::string_view record(std::size_t n) const;

 private:
  std::string name_;
  std::size_t record_length_ = 0;
  const char* data_ = nullptr;
  std::size_t size_ = 0;
  bool open_ = false;
};

// Opens a department data file; when it is missing or unreadable, shows
// "FILE name IS MISSING OR UNREADABLE - PRESS ANY KEY" on row 24, waits for a key
// and goes back to HRMENU.
void open_data_file(framework::Console& con, RandomFile& file, const std::string& name,
                    std::size_t record_length);

// A needed record that is not in its file: shows "RECORD n OF name IS MISSING -
// PRESS ANY KEY" on row 24, waits for a key and goes back to HRMENU.
[[noreturn]] void leave_for_missing_record(framework::Console& con, const RandomFile& file,
                                           std::size_t n);

// Number text: leading blanks skipped, reading stops at the first character that
// cannot continue a number, all blanks is 0.
float number_text(std::string_view field);

// Whether a field holds a readable number (all blanks counts): used by the checks.
bool is_number_text(std::string_view field);

// The 4-byte single-precision format of the department's files: exponent byte
// last, bias 128, hidden leading bit, sign in the top bit of the third byte.
float single_to_float(const unsigned char bytes[4]);
void float_to_single(float value, unsigned char bytes[4]);

}  // namespace records
