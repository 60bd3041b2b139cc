// The department's files and the layout of their records: one table of the files
// (name, record length, what a record is) and one table of every field of every
// file (where it stands, how it is read and how it is written). The read
// routines, the checks, the export and the data kit all take their places from
// here; a field is looked up by its name at compile time (field(), place()), so
// the tables cost nothing where a record is cut.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace records {

// The department's files, in the order of their names.
enum class File : std::uint8_t {
  PARAMS,        // DATA00.DAT
  PERSONNEL,     // DATA01.DAT
  INDEX,         // DATA01.IDX
  ACTIVITY,      // DATA02.DAT
  ACHIEVEMENTS,  // DATA03.DAT
  TEAMS,         // DATA04.DAT
  RATES,         // DATA05.DAT
  CONTROL,       // EODCTL.DAT
};
inline constexpr std::size_t FILE_COUNT = 8;

// What the records of a file are.
enum class Holds : std::uint8_t {
  FIRST_RECORD,     // one record, record 1; no other is read, and the reports need it
  ONE_A_MEMBER,     // record p belongs to the member at DATA01.DAT record p
  TWELVE_A_MEMBER,  // the member at DATA01.DAT record p has the twelve records from 12(p - 1) + 1
  INDEX_ENTRIES,    // one entry a member, in ascending order of the ID
};

struct FileLayout {
  File file;
  std::string_view name;  // the file's name, in capitals as the programs open it
  std::size_t length;     // the record length
  Holds holds;
  std::string_view what;  // what a record holds, in a few words
};

inline constexpr std::array<FileLayout, FILE_COUNT> DEPARTMENT_FILES = {{
    {File::PARAMS, "DATA00.DAT", 200, Holds::FIRST_RECORD,
     "the parameters: category codes, date captions, evaluation names"},
    {File::PERSONNEL, "DATA01.DAT", 510, Holds::ONE_A_MEMBER, "the personnel master"},
    {File::INDEX, "DATA01.IDX", 13, Holds::INDEX_ENTRIES, "the index of the members by ID"},
    {File::ACTIVITY, "DATA02.DAT", 515, Holds::TWELVE_A_MEMBER,
     "the training hours by month, level and category"},
    {File::ACHIEVEMENTS, "DATA03.DAT", 220, Holds::ONE_A_MEMBER,
     "the dates the achievement levels were reached"},
    {File::TEAMS, "DATA04.DAT", 215, Holds::FIRST_RECORD, "the names of the special teams"},
    {File::RATES, "DATA05.DAT", 200, Holds::ONE_A_MEMBER,
     "the hourly rates by month and the time lost"},
    {File::CONTROL, "EODCTL.DAT", 75, Holds::FIRST_RECORD, "the count of the index's entries"},
}};

constexpr const FileLayout& layout_of(File f) {
  return DEPARTMENT_FILES[static_cast<std::size_t>(f)];
}
constexpr std::string_view file_name(File f) { return layout_of(f).name; }
// The file of a name, as the programs spell it; false when it is none of them.
constexpr bool file_of_name(std::string_view name, File& f) {
  for (const FileLayout& l : DEPARTMENT_FILES)
    if (l.name == name) {
      f = l.file;
      return true;
    }
  return false;
}

// How a field is read and written.
enum class Kind : std::uint8_t {
  TEXT,         // characters, blank-filled on the right
  KEY,          // the ID as a key: right-aligned after blanks, compared as text ("  123")
  NUMBER,       // a whole number as number text, right-aligned after blanks ("  123")
  ZERO_FILLED,  // a whole number as number text with leading zeros ("03")
  CODE,         // digits with their leading zeros ("01234"), read as number text and
                // printed again with the zeros
  DECIMAL,      // a number with a decimal point, right-aligned after blanks ("  10.25");
                // it may carry a minus sign
  TENTHS,       // hours times ten as three digits with leading zeros ("025" is 2.5 hours)
  DATE,         // MMDDYY, read as its six characters; blanks for none
  NUMBER_DATE,  // MMDDYY, read as number text (0 none) and printed as six digits
                // with leading zeros
  YES_NO,       // "Y" or "N"
  SINGLE,       // the 4-byte single-precision value
  UNREAD,       // bytes no read routine reads
};

// How a kind lays a value out in its field.
enum class Fill : std::uint8_t {
  LEFT,         // from the first byte, blanks after
  RIGHT,        // to the last byte, blanks before
  RIGHT_ZEROS,  // to the last byte, zeros before
  BYTES,        // the value's own bytes (a single-precision value)
};
constexpr Fill fill_of(Kind k) {
  switch (k) {
    case Kind::KEY:
    case Kind::NUMBER:
    case Kind::DECIMAL:
      return Fill::RIGHT;
    case Kind::ZERO_FILLED:
    case Kind::CODE:
    case Kind::TENTHS:
      return Fill::RIGHT_ZEROS;
    case Kind::SINGLE:
      return Fill::BYTES;
    default:
      return Fill::LEFT;
  }
}
// Whether a value of the kind may be below 0.
constexpr bool takes_sign(Kind k) { return k == Kind::DECIMAL || k == Kind::SINGLE; }

// Where a field, or one of its repetitions, stands in its record.
struct Place {
  int from = 0;   // its first byte, counted from 1
  int width = 0;  // its bytes
  constexpr std::size_t offset() const { return static_cast<std::size_t>(from - 1); }
  constexpr int last() const { return from + width - 1; }
};

// One field of a record. A field repeated (the six team numbers) is one row: its
// repetitions stand one after the other, each stride bytes after the one before.
struct Field {
  File file;
  // The field's name, which is its column in the export (name_N for repetition N);
  // empty for the bytes no routine reads.
  std::string_view name;
  int from, width;
  Kind kind;
  int count = 1;
  int stride = 0;              // 0: the width
  int first_number = 1;        // the number of the first repetition
  bool personal = false;       // private to the member: an export leaves it out unless told
  bool exported = true;        // false for a field no report uses that the export leaves out
  std::string_view note = {};  // what it holds, where more than its name is to be said; a
                               // note of two lines goes on with its second

  constexpr int step() const { return stride ? stride : width; }
  // Whether the export has a column (or rows) for it.
  constexpr bool in_export() const { return exported && kind != Kind::UNREAD; }
  // Repetition i, from 0.
  constexpr Place place(int i = 0) const { return {from + i * step(), width}; }
  // The bytes of every repetition, from the first to the last.
  constexpr Place span() const { return {from, (count - 1) * step() + width}; }
};

// Every field of every file, in the order of the files and, within a file, of
// the bytes.
inline constexpr Field FIELDS[] = {
    // DATA00.DAT record 1.
    {File::PARAMS, "date caption", 1, 8, Kind::TEXT, 8},
    {File::PARAMS, "category", 65, 4, Kind::TEXT, 28},
    {.file = File::PARAMS,
     .name = "unused_1",
     .from = 177,
     .width = 2,
     .kind = Kind::TEXT,
     .exported = false},
    {File::PARAMS, "evaluation", 179, 3, Kind::TEXT, 2, 5},
    {.file = File::PARAMS,
     .name = "unused_2",
     .from = 182,
     .width = 2,
     .kind = Kind::TEXT,
     .exported = false},
    {File::PARAMS, "", 187, 14, Kind::UNREAD},

    // DATA01.DAT, a member's record.
    {File::PERSONNEL, "id", 1, 5, Kind::NUMBER},
    {File::PERSONNEL, "name", 6, 20, Kind::TEXT},
    {File::PERSONNEL, "street", 26, 30, Kind::TEXT},
    {File::PERSONNEL, "city", 56, 17, Kind::TEXT},
    {File::PERSONNEL, "state", 73, 2, Kind::TEXT},
    {.file = File::PERSONNEL,
     .name = "zip",
     .from = 75,
     .width = 5,
     .kind = Kind::CODE,
     .note = "five digits as printed ('01234'); '' none"},
    {.file = File::PERSONNEL,
     .name = "area_code",
     .from = 80,
     .width = 3,
     .kind = Kind::CODE,
     .note = "three digits as printed ('000' none)"},
    {.file = File::PERSONNEL,
     .name = "exchange",
     .from = 83,
     .width = 3,
     .kind = Kind::CODE,
     .note = "three digits ('000' none)"},
    {.file = File::PERSONNEL,
     .name = "line_number",
     .from = 86,
     .width = 4,
     .kind = Kind::CODE,
     .note = "four digits"},
    {.file = File::PERSONNEL,
     .name = "ssn1",
     .from = 90,
     .width = 3,
     .kind = Kind::CODE,
     .personal = true,
     .note = "social security number, three digits"},
    {.file = File::PERSONNEL,
     .name = "ssn2",
     .from = 93,
     .width = 2,
     .kind = Kind::CODE,
     .personal = true,
     .note = "two digits"},
    {.file = File::PERSONNEL,
     .name = "ssn3",
     .from = 95,
     .width = 4,
     .kind = Kind::CODE,
     .personal = true,
     .note = "four digits"},
    {.file = File::PERSONNEL,
     .name = "birth_date",
     .from = 99,
     .width = 6,
     .kind = Kind::DATE,
     .personal = true},
    {.file = File::PERSONNEL,
     .name = "licence",
     .from = 105,
     .width = 15,
     .kind = Kind::TEXT,
     .personal = true,
     .note = "driver's licence"},
    {File::PERSONNEL, "inventory", 120, 4, Kind::NUMBER},
    {.file = File::PERSONNEL,
     .name = "height",
     .from = 124,
     .width = 3,
     .kind = Kind::NUMBER,
     .personal = true},
    {.file = File::PERSONNEL,
     .name = "weight",
     .from = 127,
     .width = 3,
     .kind = Kind::NUMBER,
     .personal = true},
    {.file = File::PERSONNEL,
     .name = "eyes",
     .from = 130,
     .width = 3,
     .kind = Kind::TEXT,
     .personal = true},
    {.file = File::PERSONNEL,
     .name = "hair",
     .from = 133,
     .width = 3,
     .kind = Kind::TEXT,
     .personal = true},
    {.file = File::PERSONNEL,
     .name = "race",
     .from = 136,
     .width = 3,
     .kind = Kind::TEXT,
     .personal = true},
    {.file = File::PERSONNEL,
     .name = "religion",
     .from = 139,
     .width = 4,
     .kind = Kind::TEXT,
     .personal = true},
    {.file = File::PERSONNEL,
     .name = "id_marks",
     .from = 143,
     .width = 22,
     .kind = Kind::TEXT,
     .personal = true,
     .note = "identifying marks"},
    {File::PERSONNEL, "rank", 165, 4, Kind::TEXT},
    // The reports grouped by shift take the present assignment as the shift.
    {.file = File::PERSONNEL,
     .name = "shift",
     .from = 169,
     .width = 5,
     .kind = Kind::TEXT,
     .note = "the present assignment"},
    {File::PERSONNEL, "superior", 174, 14, Kind::TEXT},
    {.file = File::PERSONNEL,
     .name = "service_date",
     .from = 188,
     .width = 6,
     .kind = Kind::DATE,
     .note = "entered fire service"},
    {.file = File::PERSONNEL,
     .name = "appointed_date",
     .from = 194,
     .width = 6,
     .kind = Kind::DATE,
     .note = "appointed to this department"},
    {File::PERSONNEL, "cert_level", 200, 6, Kind::TEXT},
    {File::PERSONNEL, "cert_expires", 206, 6, Kind::DATE},
    {.file = File::PERSONNEL,
     .name = "ems_level",
     .from = 212,
     .width = 3,
     .kind = Kind::TEXT,
     .note = "empty when no EMS certification"},
    {File::PERSONNEL, "ems_expires", 215, 6, Kind::DATE},
    {.file = File::PERSONNEL,
     .name = "manual_issued",
     .from = 221,
     .width = 1,
     .kind = Kind::YES_NO,
     .note = "Y or N"},
    {File::PERSONNEL, "manual_date", 222, 6, Kind::DATE},
    {.file = File::PERSONNEL,
     .name = "team",
     .from = 228,
     .width = 2,
     .kind = Kind::ZERO_FILLED,
     .count = 6,
     .note = "six special-team numbers, 0 none"},
    {.file = File::PERSONNEL,
     .name = "mcs1_done",
     .from = 240,
     .width = 1,
     .kind = Kind::YES_NO,
     .note = "first MCS evaluation, Y or N"},
    {File::PERSONNEL, "mcs2_done", 241, 1, Kind::YES_NO},
    {File::PERSONNEL, "past_departments", 242, 51, Kind::TEXT},
    // Their captions are the date captions of DATA00.DAT.
    {.file = File::PERSONNEL,
     .name = "date",
     .from = 293,
     .width = 6,
     .kind = Kind::NUMBER_DATE,
     .count = 8,
     .note = "eight dates kept as numbers;\n  parameters 'date caption' 1-8 name them"},
    {.file = File::PERSONNEL,
     .name = "degree",
     .from = 341,
     .width = 1,
     .kind = Kind::YES_NO,
     .note = "Y or N"},
    {File::PERSONNEL, "degree_type", 342, 3, Kind::TEXT},
    {File::PERSONNEL, "college", 345, 23, Kind::TEXT},
    {.file = File::PERSONNEL,
     .name = "degree_date",
     .from = 368,
     .width = 6,
     .kind = Kind::NUMBER_DATE,
     .note = "kept as a number"},
    {File::PERSONNEL, "skills", 374, 40, Kind::TEXT},
    {File::PERSONNEL, "goals", 414, 47, Kind::TEXT},
    {.file = File::PERSONNEL,
     .name = "preferred",
     .from = 461,
     .width = 35,
     .kind = Kind::TEXT,
     .note = "preferred operations"},
    // "D" marks a deleted member, whom no report lists.
    {File::PERSONNEL, "status", 496, 1, Kind::TEXT},
    {File::PERSONNEL, "ems_number", 497, 9, Kind::TEXT},
    {.file = File::PERSONNEL,
     .name = "seniority",
     .from = 506,
     .width = 3,
     .kind = Kind::TEXT,
     .note = "leading blanks kept: the lists sort it as text"},
    {File::PERSONNEL, "", 509, 2, Kind::UNREAD},

    // DATA01.IDX, an entry.
    {.file = File::INDEX,
     .name = "id_key",
     .from = 1,
     .width = 5,
     .kind = Kind::KEY,
     .note = "the ID right-aligned"},
    {.file = File::INDEX,
     .name = "record",
     .from = 6,
     .width = 6,
     .kind = Kind::NUMBER,
     .note = "the DATA01.DAT record it names"},
    {File::INDEX, "", 12, 2, Kind::UNREAD},

    // DATA02.DAT, a record of a member's group: value k of month slot s and category
    // position j is repetition k - 1 = 14(s - 1) + j - 1.
    {File::ACTIVITY, "id", 1, 5, Kind::NUMBER},
    // Read as a whole number, used by no report; the data kit writes the record's
    // place in its group there, 01 to 12.
    {.file = File::ACTIVITY,
     .name = "unused_number",
     .from = 6,
     .width = 2,
     .kind = Kind::ZERO_FILLED,
     .exported = false},
    {File::ACTIVITY, "hours", 8, 3, Kind::TENTHS, 168},
    {File::ACTIVITY, "", 512, 4, Kind::UNREAD},

    // DATA03.DAT, a member's record: the date level k was reached at repetition k - 1.
    {File::ACHIEVEMENTS, "id", 1, 5, Kind::NUMBER},
    {File::ACHIEVEMENTS, "date", 6, 6, Kind::NUMBER_DATE, 35},
    {File::ACHIEVEMENTS, "", 216, 5, Kind::UNREAD},

    // DATA04.DAT record 1.
    {File::TEAMS, "name", 1, 14, Kind::TEXT, 15},
    {File::TEAMS, "", 211, 5, Kind::UNREAD},

    // DATA05.DAT, a member's record: the rate of month slot s at repetition s - 1.
    {File::RATES, "id", 1, 5, Kind::NUMBER},
    {.file = File::RATES,
     .name = "rate",
     .from = 6,
     .width = 7,
     .kind = Kind::DECIMAL,
     .count = 12,
     .note = "dollars an hour"},
    {.file = File::RATES,
     .name = "further",
     .from = 90,
     .width = 7,
     .kind = Kind::DECIMAL,
     .count = 12,
     .note = "the further number of the same place, unused"},
    // The seniority list prints its first 16 characters under "TIME LOST".
    {File::RATES, "time_lost", 174, 21, Kind::TEXT},
    {File::RATES, "", 195, 6, Kind::UNREAD},

    // EODCTL.DAT record 1.
    {.file = File::CONTROL,
     .name = "value_1",
     .from = 1,
     .width = 4,
     .kind = Kind::SINGLE,
     .note = "the entry count as stored"},
    {.file = File::CONTROL,
     .name = "value",
     .from = 5,
     .width = 4,
     .kind = Kind::SINGLE,
     .count = 9,
     .first_number = 2,
     .note = "nine further values no report uses"},
    {File::CONTROL, "", 41, 35, Kind::UNREAD},
};

// The fields of a file, in the order of their bytes.
constexpr std::span<const Field> fields_of(File f) {
  std::size_t first = 0;
  while (first < std::size(FIELDS) && FIELDS[first].file != f) ++first;
  std::size_t end = first;
  while (end < std::size(FIELDS) && FIELDS[end].file == f) ++end;
  return std::span<const Field>(FIELDS).subspan(first, end - first);
}

// The field of a file by its name; a name the file has no field of does not build.
consteval const Field& field(File f, std::string_view name) {
  for (const Field& x : FIELDS)
    if (x.file == f && x.name == name) return x;
  throw "no such field";
}
// Where repetition i of a field stands.
consteval Place place(File f, std::string_view name, int i = 0) { return field(f, name).place(i); }

// The bytes of repetition i of field f in a record; shorter (or empty) where the
// record ends before the field does.
constexpr std::string_view field_bytes(std::string_view record, const Field& f, int i = 0) {
  const Place p = f.place(i);
  if (p.offset() >= record.size()) return {};
  return record.substr(p.offset(), static_cast<std::size_t>(p.width));
}

// The name of repetition i of a field, as the export names its column: the
// field's name, or name_N for a field of more than one.
std::string field_name(const Field& f, int i = 0);
// Where a field stands, in words: "90-92", "221"; its whole span for a field of
// more than one.
std::string bytes_text(const Field& f);

// Writing a record: a value put into repetition i of field f, laid out as the
// field's kind lays it out (fill_of), over the record's bytes (which hold at least
// the field). A text longer than the field keeps its first bytes when it fills
// from the left, its last ones when it fills from the right.
void put_field(std::span<char> record, const Field& f, int i, std::string_view text);
// A whole number as its digits, laid out in the field: a minus sign goes before
// the digits, or in the first byte where zeros fill ("-05").
void put_number(std::span<char> record, const Field& f, int i, long value);
// Blanks over the whole field, whatever its kind (a value never entered).
void put_blanks(std::span<char> record, const Field& f, int i);
// A single-precision value in its four bytes.
void put_single(std::span<char> record, const Field& f, int i, float value);
// A record of a file as a writer starts it: every byte a blank.
inline std::string blank_record(File f) { return std::string(layout_of(f).length, ' '); }

}  // namespace records
