// The personnel master DATA01.DAT, its index DATA01.IDX and the control file
// EODCTL.DAT: records, lookup by ID and the walk over listed members.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/files.h"
#include "records/layout.h"

namespace records {

inline constexpr std::size_t PERSON_LENGTH = layout_of(File::PERSONNEL).length;
inline constexpr std::size_t INDEX_LENGTH = layout_of(File::INDEX).length;
inline constexpr std::size_t CONTROL_LENGTH = layout_of(File::CONTROL).length;

// The status of a member (a byte of its record): "D" marks a deleted member,
// anything else a listed one.
inline constexpr std::size_t STATUS_BYTE = place(File::PERSONNEL, "status").from;
inline bool deleted_status(std::string_view status) { return status == "D"; }

// Only an EMS level of three blanks is no EMS certification: any other text, an
// EMS number stored or not, is one.
inline bool holds_ems_level(std::string_view ems_level) { return ems_level != "   "; }
// Whether the member whose six team numbers are teams serves on team t (1..15):
// one of them is t. A team given in two places is still one team; numbers outside
// 1-15 name none.
inline bool on_team_of(const std::array<float, 6>& teams, int t) {
  for (float team : teams)
    if (team == static_cast<float>(t)) return true;
  return false;
}

// The telephone as the lists print it, "AAA-EEE-NNNN", each part padded with
// zeros: a telephone kept as blanks is 000-000-0000.
std::string telephone_text(float area_code, float exchange, float line_number);
// The social security number as the lists print it, "123-45-6789", each part
// padded with zeros: a blank one is 000-00-0000.
std::string ssn_text(float first, float second, float third);

// One DATA01.DAT record: its three pieces as read and every field cut from them,
// each at the place of the field of its name in FIELDS (the assignment is the
// field "shift", the eight dates "date", the teams "team"). Texts keep their full
// stored width; numeric texts are numbers.
struct PersonRecord {
  std::string piece1;  // bytes 1-241
  std::string piece2;  // bytes 242-460
  std::string piece3;  // bytes 461-508

  float id = 0;
  std::string name, street, city, state;
  float zip = 0;
  float area_code = 0, exchange = 0, line_number = 0;  // the telephone
  float ssn1 = 0, ssn2 = 0, ssn3 = 0;                  // the social security number
  std::string birth_date;                              // MMDDYY
  std::string licence;                                 // the driver's licence
  float inventory = 0, height = 0, weight = 0;
  std::string eyes, hair, race, religion;
  std::string id_marks;  // identifying marks
  std::string rank;
  std::string assignment;  // the shift for reports by shift
  std::string superior;
  std::string service_date;    // entered fire service
  std::string appointed_date;  // appointed to this department
  std::string cert_level, cert_expires;
  std::string ems_level;  // three blanks when no EMS certification
  std::string ems_expires;
  std::string manual_issued;  // "Y" or "N"
  std::string manual_date;
  std::array<float, 6> teams{};  // team numbers, 0 no team
  std::string mcs1_done, mcs2_done;
  std::string past_departments;
  std::array<float, 8> dates{};  // eight further dates MMDDYY as numbers
  std::string degree;            // "Y" or "N"
  std::string degree_type, college;
  float degree_date = 0;
  std::string skills, goals, preferred;
  std::string status;  // "D" marks a deleted member
  std::string ems_number, seniority;

  bool deleted() const { return deleted_status(status); }
  bool holds_ems() const { return holds_ems_level(ems_level); }
  bool on_team(int t) const { return on_team_of(teams, t); }
  // The social security number as printed (ssn_text).
  std::string ssn_text() const { return records::ssn_text(ssn1, ssn2, ssn3); }
  // The home telephone as printed (telephone_text).
  std::string telephone() const { return telephone_text(area_code, exchange, line_number); }
};

// The date value of a date MMDDYY: the number YYMMDD its year, month and day
// make, 0 for a blank date. The values order as the dates do within a century.
float date_value(std::string_view mmddyy);
// The year of a two-digit year: 30-99 are 1930-1999, 00-29 are 2000-2029.
constexpr int full_year(int yy) { return yy >= 30 ? 1900 + yy : 2000 + yy; }

// A date of the calendar.
struct Date {
  int year = 0, month = 0, day = 0;
  auto operator<=>(const Date&) const = default;
};
// The days of month m (1..12) of year y.
int days_in_month(int year, int month);
// The date of year, month and day; nothing when it is not in the calendar.
std::optional<Date> calendar_date(int year, int month, int day);
// The date of six digits MMDDYY, its year by full_year; nothing for a blank date,
// one of anything but digits, or one that is not in the calendar.
std::optional<Date> file_date(std::string_view mmddyy);
// MMDDYY (as file_date reads it) or YYYY-MM-DD, as a command line or a query gives
// a date; nothing for anything else.
std::optional<Date> parse_date(std::string_view text);
// Days since 1970-01-01, and the date of such a day: the days between two dates
// are the difference of their numbers.
long day_number(const Date& d);
Date date_of_day(long days);
// The same day so many months later; the last day of the month where it has no
// such day (01/31 and one month: 02/28, or 02/29 in a leap year).
Date plus_months(const Date& d, int months);
// 1985-03-15.
std::string iso_text(const Date& d);

// Whether the bytes of a DATA01.DAT record are a deleted member's: its status
// byte 496 is "D". A walk that only passes deleted members over tests the bytes
// where they stand.
inline bool deleted_member(std::string_view rec) {
  return rec.size() >= STATUS_BYTE && deleted_status(rec.substr(STATUS_BYTE - 1, 1));
}

// Reads record n of DATA01.DAT into its three pieces; true (past_end) when there
// is no such record, and the pieces are left as they were.
bool read_person(const RandomFile& data01, std::size_t n, PersonRecord& rec);
// Cuts every field out of the three pieces.
void unpack_person(PersonRecord& rec);

// An entry of DATA01.IDX: the right-aligned ID text and the record number.
struct IndexEntry {
  std::string key;         // bytes 1-5
  std::size_t record = 0;  // bytes 6-11, numeric text
};
// Entry e (from 1) of the index; false when there is no such entry.
bool read_index(const RandomFile& idx, std::size_t e, IndexEntry& entry);

// The five-character key of an ID number: 7 gives four blanks and "7".
std::string id_key(float id);

// The ten values of EODCTL.DAT record 1; all 0 when the file holds no record.
std::array<float, 10> read_control(const RandomFile& eodctl);
// The number of index entries the lookup by ID searches: the first control value
// rounded to a whole number.
int16_t entry_count(const RandomFile& eodctl);

// Binary search of the first count entries for key. Returns the record number,
// or 0 when not found. When reads is given, every entry number read is appended.
std::size_t find_id(const RandomFile& idx, int16_t count, std::string_view key,
                    std::vector<std::size_t>* reads = nullptr);

// The first index position at or after position whose member is not deleted.
struct ListedPerson {
  bool found = false;  // false: there are no more persons
  std::size_t position = 0;
  std::size_t record = 0;
  PersonRecord person;  // read and unpacked
};
// A needed DATA01.DAT record that is missing ends the program through
// leave_with_message.
ListedPerson next_listed_person(framework::Console& con, const RandomFile& idx,
                                const RandomFile& data01, std::size_t position);
// The same read into person, whose room is used again (a walk over every member
// then makes no new strings): the index position found and record its record
// number, or 0 when there are no more persons.
std::size_t next_listed_person(framework::Console& con, const RandomFile& idx,
                               const RandomFile& data01, std::size_t position, std::size_t& record,
                               PersonRecord& person);

// The members of DATA01.IDX in ID order from entry 1, deleted members left out:
// the walk of the lists in ID order. An entry that names a record beyond the end
// of DATA01.DAT (a damaged index) ends the walk there, and ended_early tells so.
// The walk notes that damage (and a part entry at the end of the index) for the
// closing question (note_damage), and leaves with a message when a file changed
// under it (leave_if_changed).
struct IndexWalk {
  IndexWalk(framework::Console& console, const RandomFile& index, const RandomFile& members)
      : con(console), idx(index), data01(members) {}
  // The next listed member into person (read and unpacked); false at the end.
  bool next(PersonRecord& person);

  framework::Console& con;
  const RandomFile& idx;
  const RandomFile& data01;
  std::size_t entry = 0;   // the index entry last read
  std::size_t record = 0;  // its DATA01.DAT record number
  bool ended_early = false;
};

// The members of DATA01.DAT in record order from record 1: the walk of the
// extractions. Deleted members are passed over, or kept where the walk says so.
// At the end of the file the walk asks end_record_walk: what it read must have
// been whole (else the message of a changed file), and a part record at the end
// is noted.
struct RecordWalk {
  enum class Deleted { PASSED_OVER, KEPT };
  RecordWalk(framework::Console& console, const RandomFile& members,
             Deleted deleted_members = Deleted::PASSED_OVER)
      : con(console), data01(members), deleted(deleted_members) {}
  // The next member into person (read and unpacked); false at the end.
  bool next(PersonRecord& person);

  framework::Console& con;
  const RandomFile& data01;
  Deleted deleted;
  std::size_t record = 0;  // the DATA01.DAT record number of the member last read
};

// Reads and unpacks a needed record: one that the report cannot go on without.
// When it is missing (it is read once), shows "RECORD n OF name IS MISSING - PRESS
// ANY KEY" and goes back to HRMENU.
void read_needed_person(framework::Console& con, const RandomFile& data01, std::size_t n,
                        PersonRecord& rec);

// Looks an entered ID number up: 0 when it is not in the index or its member is
// deleted, else the record number (rec then holds the member).
std::size_t lookup_id(framework::Console& con, const RandomFile& idx, int16_t count,
                      const RandomFile& data01, float id, PersonRecord& rec);

}  // namespace records
