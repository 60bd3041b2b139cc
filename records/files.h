// Random files of fixed-length records, opened read-only and mapped into memory.
// A file that shrinks while it is mapped cannot end the program: the pages that
// went missing read as zeros, and the file tells that it changed. The plain twin
// of the mapping reads the whole file into memory.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "framework/console.h"

namespace records {

class RandomFile {
 public:
  // How the bytes are reached: where the file is mapped (the pages the walks look
  // at are read by the system as they are first touched), or read whole into
  // memory with pread at the open. MAPPED falls back to PLAIN when no guarded
  // place is free for one more mapping.
  enum class Reading { MAPPED, PLAIN };

  RandomFile() = default;
  RandomFile(const RandomFile&) = delete;
  RandomFile& operator=(const RandomFile&) = delete;
  RandomFile(RandomFile&& other) noexcept;
  RandomFile& operator=(RandomFile&& other) noexcept;
  ~RandomFile();

  // Opens an existing regular file read-only; never creates one and never waits
  // (a named pipe, a device or a directory is refused at once). False when it
  // cannot be opened or read.
  bool open(const std::string& name, std::size_t record_length, Reading reading = Reading::MAPPED);
  void close();
  bool is_open() const { return open_; }

  const std::string& name() const { return name_; }
  std::size_t record_length() const { return record_length_; }
  std::size_t size_bytes() const { return size_; }
  // The file length divided by the record length.
  std::size_t count() const { return record_length_ ? size_ / record_length_ : 0; }
  // Record n (from 1), all its bytes; empty when n is out of range.
  std::string_view record(std::size_t n) const;
  // Every byte of the file, the part record at its end too.
  std::string_view bytes() const { return {data_, size_}; }

  // True once a page of the file went missing under the mapping (the file was cut
  // while it was read): the bytes of that page read as zeros, and the read
  // routines answer past_end from then on. A cheap test: the walks that look at
  // records where they are mapped make it once a member.
  bool faulted() const;
  // faulted(), or the file is shorter now than when it was opened.
  bool changed() const;

 private:
  std::string name_;
  std::size_t record_length_ = 0;
  const char* data_ = nullptr;
  std::size_t size_ = 0;
  bool open_ = false;
  int fd_ = -1;       // kept open to tell whether the file shrank
  int slot_ = -1;     // the mapping's place among the guarded mappings
  std::string copy_;  // the bytes, when no guarded place was free for a mapping
};

// When an open file has changed under the program, shows "FILE name CHANGED WHILE
// BEING READ - PRESS ANY KEY" on row 24, waits for a key and goes back to HRMENU.
// The walks ask it where they end or meet a missing record, and the closing
// question asks it before it is shown, so nothing read from a changed file is
// printed as if it were whole.
void leave_if_changed(framework::Console& con);

// Where damage was found: in a department file, or in a work file of the report.
enum class DamageIn { DEPARTMENT_FILE, WORK_FILE };

// Notes what a run found damaged in a file when it ended a listing early or
// passed data over (an index entry past the end of DATA01.DAT, a member's
// activity group cut short): the closing question shows it on row 24 with a
// pointer to trainrec check; the printed bytes stay as they are. The first note
// of a run stands; the closing question clears it. Damage in a work file (a key
// naming a record past the end of the file it was made from, which has changed
// since) is told without the pointer, as trainrec check does not read the work
// files; what names the work file then.
void note_damage(framework::Console& con, std::string_view what,
                 DamageIn in = DamageIn::DEPARTMENT_FILE);
// The note as it is told, before any cut: the note, then ", SEE trainrec check"
// for damage in a department file and nothing for damage in a work file.
std::string damage_line(const framework::Console& con);
// The note told: the next run notes afresh.
void clear_damage(framework::Console& con);
// The note for a file that ends in a part record, which no read routine reads.
void note_part_record(framework::Console& con, const RandomFile& file);
// The end of a walk in record order: what it read must have been whole (else the
// message of a changed file), and a part record at the end is noted.
void end_record_walk(framework::Console& con, const RandomFile& file);

// Opens a department data file; when it is missing or unreadable, shows
// "FILE name IS MISSING OR UNREADABLE - PRESS ANY KEY" on row 24, waits for a key
// and goes back to HRMENU. While the data directory holds the journal of an
// import cut short, it opens nothing: "AN IMPORT WAS CUT SHORT - RUN TRAINREC
// CHECK - PRESS ANY KEY", a key and HRMENU.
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
