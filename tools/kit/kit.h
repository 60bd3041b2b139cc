// The data kit: writes the department's files from plain values, in the exact
// layouts the suite reads. Tests build their fixtures with it; trainrec builds the
// demo department with it. It is the only code here that writes department files.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/layout.h"

namespace kit {

// Puts text at byte position from (counted from 1), blank-filled or cut to width.
void put(std::string& record, int from, int width, std::string_view text);
// Puts a whole number right-aligned in width with leading blanks ("  123").
void put_number(std::string& record, int from, int width, long value);
// Puts a whole number with leading zeros ("00123").
void put_zeros(std::string& record, int from, int width, long value);

// One member, as the data-entry programs keep it in DATA01.DAT. Numbers that the
// file keeps as numeric text are given as numbers; 0 is written as zeros unless
// the text field is given instead (then it is written as it stands).
struct Member {
  int id = 0;
  std::string name, street, city, state;
  long zip = 0, area_code = 0, exchange = 0, line_number = 0;
  long ssn1 = 0, ssn2 = 0, ssn3 = 0;
  std::string birth_date;  // MMDDYY
  std::string licence;
  long inventory = 0, height = 0, weight = 0;
  std::string eyes, hair, race, religion, id_marks;
  std::string rank, assignment, superior;
  std::string service_date, appointed_date;
  std::string cert_level, cert_expires;
  std::string ems_level, ems_expires;
  std::string manual_issued = "N", manual_date;
  std::array<int, 6> teams{};
  std::string mcs1_done = "N", mcs2_done = "N";
  std::string past_departments;
  std::array<std::string, 8> dates;  // MMDDYY each
  std::string degree = "N", degree_type, college, degree_date;
  std::string skills, goals, preferred;
  std::string status;  // "D" deleted
  std::string ems_number, seniority;
};

// The 510 bytes of a member's DATA01.DAT record.
std::string person_record(const Member& m);
// The 13 bytes of an index entry: right-aligned ID, record number.
std::string index_record(int id, std::size_t record);
// The 75 bytes of EODCTL.DAT record 1 with the entry count as its first value.
std::string control_record(float entry_count);

// A member's activity: tenths of hours by level (0..2), category (0..27) and month
// slot (0..11; July is 0). A negative value is written as three blanks.
struct Activity {
  std::array<std::array<std::array<int, 12>, 28>, 3> tenths{};
  void set(int level, int category, int slot, int value) {
    tenths[level - 1][category - 1][slot - 1] = value;
  }  // level 1..3, category 1..28, slot 1..12
};
// The twelve 515-byte DATA02.DAT records of a member with the given ID.
std::vector<std::string> activity_records(int id, const Activity& a);

// DATA00.DAT record 1 (200 bytes): eight date captions, 28 category codes and the
// names of the two MCS evaluations.
struct Params {
  std::array<std::string, 8> captions;
  std::array<std::string, 28> categories;
  std::string mcs1, mcs2;
};
std::string params_record(const Params& p,
                          std::size_t length = records::layout_of(records::File::PARAMS).length);

// DATA05.DAT record (200 bytes): the ID, twelve rates by month slot (July first)
// as texts of up to 7 characters ("10.25"; empty for blanks) and the time-lost text.
struct Rates {
  std::array<std::string, 12> rates;
  std::string time_lost;
};
std::string rates_record(int id, const Rates& r);

// DATA03.DAT record (220 bytes): ID and the 35 achievement dates (MMDDYY, empty
// for not reached). DATA04.DAT record 1 (215 bytes): the fifteen team names.
std::string achieve_record(int id, const std::array<std::string, 35>& dates);
std::string teams_record(const std::array<std::string, 15>& names);

// A whole department. Members are in DATA01.DAT record order; the index lists
// every member (deleted ones too) sorted by ID; EODCTL holds the index count.
struct Department {
  std::vector<Member> members;
  std::vector<Activity> activity;                         // by member; missing ones are all zeros
  std::vector<Rates> rates;                               // by member; missing ones are blank
  std::vector<std::array<std::string, 35>> achievements;  // by member
  std::array<std::string, 15> team_names;
  Params params;
};
// Writes DATA01.DAT, DATA01.IDX, EODCTL.DAT, DATA00.DAT, DATA02.DAT, DATA03.DAT,
// DATA04.DAT and DATA05.DAT into dir: all of them, or (when one cannot be written)
// none, and the files that were there stay as they were.
void write_department(const std::filesystem::path& dir, const Department& d);

// Writes records one after the other into a file (replacing it).
void write_file(const std::filesystem::path& file, const std::vector<std::string>& records);
void write_bytes(const std::filesystem::path& file, std::string_view bytes);

// Files written beside their final names (NAME.XXXXXX) and renamed into place, so
// that whatever stands under a name, a link to another file included, is replaced
// and never written through. A failed write throws std::runtime_error with the
// file's name and the system's reason ("No space left on device").
class FileSet {
 public:
  FileSet() = default;
  FileSet(const FileSet&) = delete;
  FileSet& operator=(const FileSet&) = delete;
  ~FileSet();  // removes what was written and never renamed into place
  void add(const std::filesystem::path& file, std::string_view bytes);
  void commit();  // renames every file into place

 private:
  struct Pending {
    std::filesystem::path file;
    std::string temporary;
  };
  std::vector<Pending> pending_;
};

// A temporary directory that is the current directory while it lives; tests run
// programs in it.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  bool exists(const std::string& name) const;
  std::string read(const std::string& name) const;

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
};

}  // namespace kit
