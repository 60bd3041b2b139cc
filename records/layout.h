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

// The master/summary sheet opens DATA00.DAT with records of 310 bytes; it reads
// record 1 only, which begins at the same byte.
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
  // The values a number may hold where its meaning bounds them more than its
  // width does (most 0: any its width holds).
  long least = 0, most = 0;

  constexpr int step() const { return stride ? stride : width; }
  // Whether the export has a column (or rows) for it.
  constexpr bool in_export() const { return exported && kind != Kind::UNREAD; }
  // Repetition i, from 0.
  constexpr Place place(int i = 0) const { return {from + i * step(), width}; }
  // The bytes of every repetition, from the first to the last.
  constexpr Place span() const { return {from, (count - 1) * step() + width}; }

  // The rows of the table are written with these: the field repeated n times
  // (each stride bytes after the one before, numbered from first), with a note,
  // private to the member, bounded, or left out of the export.
  constexpr Field times(int n, int every = 0, int first = 1) const {
    Field f = *this;
    f.count = n;
    f.stride = every;
    f.first_number = first;
    return f;
  }
  constexpr Field noted(std::string_view text) const {
    Field f = *this;
    f.note = text;
    return f;
  }
  constexpr Field kept_private() const {
    Field f = *this;
    f.personal = true;
    return f;
  }
  constexpr Field bounded(long low, long high) const {
    Field f = *this;
    f.least = low;
    f.most = high;
    return f;
  }
  constexpr Field left_out() const {
    Field f = *this;
    f.exported = false;
    return f;
  }
};

namespace layout_table {

using enum File;
using enum Kind;

constexpr Field row(File file, std::string_view name, int from, int width, Kind kind) {
  return {file, name, from, width, kind};
}

// Every field of every file, in the order of the files and, within a file, of
// the bytes.
inline constexpr Field FIELDS[] = {
    // DATA00.DAT record 1.
    row(PARAMS, "date caption", 1, 8, TEXT).times(8),
    row(PARAMS, "category", 65, 4, TEXT).times(28),
    row(PARAMS, "unused_1", 177, 2, TEXT).left_out(),
    row(PARAMS, "evaluation", 179, 3, TEXT).times(2, 5),
    row(PARAMS, "unused_2", 182, 2, TEXT).left_out(),
    row(PARAMS, "", 187, 14, UNREAD),

    // DATA01.DAT, a member's record.
    row(PERSONNEL, "id", 1, 5, NUMBER).bounded(1, 99999),
    row(PERSONNEL, "name", 6, 20, TEXT),
    row(PERSONNEL, "street", 26, 30, TEXT),
    row(PERSONNEL, "city", 56, 17, TEXT),
    row(PERSONNEL, "state", 73, 2, TEXT),
    row(PERSONNEL, "zip", 75, 5, CODE).noted("five digits as printed ('01234'); '' none"),
    row(PERSONNEL, "area_code", 80, 3, CODE).noted("three digits as printed ('000' none)"),
    row(PERSONNEL, "exchange", 83, 3, CODE).noted("three digits ('000' none)"),
    row(PERSONNEL, "line_number", 86, 4, CODE).noted("four digits"),
    row(PERSONNEL, "ssn1", 90, 3, CODE)
        .kept_private()
        .noted("social security number, three digits"),
    row(PERSONNEL, "ssn2", 93, 2, CODE).kept_private().noted("two digits"),
    row(PERSONNEL, "ssn3", 95, 4, CODE).kept_private().noted("four digits"),
    row(PERSONNEL, "birth_date", 99, 6, DATE).kept_private(),
    row(PERSONNEL, "licence", 105, 15, TEXT).kept_private().noted("driver's licence"),
    row(PERSONNEL, "inventory", 120, 4, NUMBER),
    row(PERSONNEL, "height", 124, 3, NUMBER).kept_private(),
    row(PERSONNEL, "weight", 127, 3, NUMBER).kept_private(),
    row(PERSONNEL, "eyes", 130, 3, TEXT).kept_private(),
    row(PERSONNEL, "hair", 133, 3, TEXT).kept_private(),
    row(PERSONNEL, "race", 136, 3, TEXT).kept_private(),
    row(PERSONNEL, "religion", 139, 4, TEXT).kept_private(),
    row(PERSONNEL, "id_marks", 143, 22, TEXT).kept_private().noted("identifying marks"),
    row(PERSONNEL, "rank", 165, 4, TEXT),
    // The reports grouped by shift take the present assignment as the shift.
    row(PERSONNEL, "shift", 169, 5, TEXT).noted("the present assignment"),
    row(PERSONNEL, "superior", 174, 14, TEXT),
    row(PERSONNEL, "service_date", 188, 6, DATE).noted("entered fire service"),
    row(PERSONNEL, "appointed_date", 194, 6, DATE).noted("appointed to this department"),
    row(PERSONNEL, "cert_level", 200, 6, TEXT),
    row(PERSONNEL, "cert_expires", 206, 6, DATE),
    row(PERSONNEL, "ems_level", 212, 3, TEXT).noted("empty when no EMS certification"),
    row(PERSONNEL, "ems_expires", 215, 6, DATE),
    row(PERSONNEL, "manual_issued", 221, 1, YES_NO).noted("Y or N"),
    row(PERSONNEL, "manual_date", 222, 6, DATE),
    row(PERSONNEL, "team", 228, 2, ZERO_FILLED)
        .times(6)
        .bounded(0, 15)
        .noted("six special-team numbers, 0 none"),
    row(PERSONNEL, "mcs1_done", 240, 1, YES_NO).noted("first MCS evaluation, Y or N"),
    row(PERSONNEL, "mcs2_done", 241, 1, YES_NO),
    row(PERSONNEL, "past_departments", 242, 51, TEXT),
    // Their captions are the date captions of DATA00.DAT.
    row(PERSONNEL, "date", 293, 6, NUMBER_DATE)
        .times(8)
        .noted("eight dates kept as numbers;\n  parameters 'date caption' 1-8 name them"),
    row(PERSONNEL, "degree", 341, 1, YES_NO).noted("Y or N"),
    row(PERSONNEL, "degree_type", 342, 3, TEXT),
    row(PERSONNEL, "college", 345, 23, TEXT),
    row(PERSONNEL, "degree_date", 368, 6, NUMBER_DATE).noted("kept as a number"),
    row(PERSONNEL, "skills", 374, 40, TEXT),
    row(PERSONNEL, "goals", 414, 47, TEXT),
    row(PERSONNEL, "preferred", 461, 35, TEXT).noted("preferred operations"),
    // "D" marks a deleted member, whom no report lists.
    row(PERSONNEL, "status", 496, 1, TEXT),
    row(PERSONNEL, "ems_number", 497, 9, TEXT),
    row(PERSONNEL, "seniority", 506, 3, TEXT)
        .noted("leading blanks kept: the lists sort it as text"),
    row(PERSONNEL, "", 509, 2, UNREAD),

    // DATA01.IDX, an entry.
    row(INDEX, "id_key", 1, 5, KEY).noted("the ID right-aligned"),
    row(INDEX, "record", 6, 6, NUMBER).noted("the DATA01.DAT record it names"),
    row(INDEX, "", 12, 2, UNREAD),

    // DATA02.DAT, a record of a member's group: value k of month slot s and category
    // position j is repetition k - 1 = 14(s - 1) + j - 1.
    row(ACTIVITY, "id", 1, 5, NUMBER),
    // Read as a whole number, used by no report; the data kit writes the record's
    // place in its group there, 01 to 12.
    row(ACTIVITY, "unused_number", 6, 2, ZERO_FILLED).left_out(),
    row(ACTIVITY, "hours", 8, 3, TENTHS).times(168).bounded(0, 999),
    row(ACTIVITY, "", 512, 4, UNREAD),

    // DATA03.DAT, a member's record: the date level k was reached at repetition k - 1.
    row(ACHIEVEMENTS, "id", 1, 5, NUMBER),
    row(ACHIEVEMENTS, "date", 6, 6, NUMBER_DATE).times(35),
    row(ACHIEVEMENTS, "", 216, 5, UNREAD),

    // DATA04.DAT record 1.
    row(TEAMS, "name", 1, 14, TEXT).times(15),
    row(TEAMS, "", 211, 5, UNREAD),

    // DATA05.DAT, a member's record: the rate of month slot s at repetition s - 1.
    row(RATES, "id", 1, 5, NUMBER),
    row(RATES, "rate", 6, 7, DECIMAL).times(12).noted("dollars an hour"),
    row(RATES, "further", 90, 7, DECIMAL)
        .times(12)
        .noted("the further number of the same place, unused"),
    // The seniority list prints its first 16 characters under "TIME LOST".
    row(RATES, "time_lost", 174, 21, TEXT),
    row(RATES, "", 195, 6, UNREAD),

    // EODCTL.DAT record 1.
    row(CONTROL, "value_1", 1, 4, SINGLE).noted("the entry count as stored"),
    row(CONTROL, "value", 5, 4, SINGLE).times(9, 0, 2).noted("nine further values no report uses"),
    row(CONTROL, "", 41, 35, UNREAD),
};

}  // namespace layout_table

using layout_table::FIELDS;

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
// The same laid out as fill lays it, for a writer that keeps to the form the
// department's records give the field (stored_fill); BYTES lays it as LEFT.
void put_field(std::span<char> record, const Field& f, int i, std::string_view text, Fill fill);
// A whole number as its digits, laid out in the field: a minus sign goes before
// the digits, or in the first byte where zeros fill ("-05").
void put_number(std::span<char> record, const Field& f, int i, long value);
void put_number(std::span<char> record, const Field& f, int i, long value, Fill fill);
// Blanks over the whole field, whatever its kind (a value never entered).
void put_blanks(std::span<char> record, const Field& f, int i);
// A single-precision value in its four bytes.
void put_single(std::span<char> record, const Field& f, int i, float value);
// How a stored field lays its value out, for a writer that keeps to the form the
// department's records give the field: RIGHT_ZEROS for a digit after a leading
// zero, RIGHT for a value after blanks, LEFT for one followed by blanks; the
// kind's fill where the bytes do not tell (a field full, or all blanks).
Fill stored_fill(const Field& f, std::string_view bytes);
// A record of a file as a writer starts it: every byte a blank.
inline std::string blank_record(File f) { return std::string(layout_of(f).length, ' '); }

}  // namespace records
