// The department's data out: its files as the tables of an SQLite database, and
// those tables (and the views over them) as CSV files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/layout.h"

struct sqlite3;

namespace exporter {

// Where the values of a column come from.
enum class Source {
  FIELD,     // a field of the department's files, as its kind reads it
  ISO_DATE,  // the ISO date of the date field before it
  RECORD,    // a member's record number
  PHONE,     // a member's telephone as printed
  SSN,       // a member's social security number as printed
  DELETED,   // 1 for a deleted member, else 0
  OWN,       // what the table's own rows make it
};

// A column of a table, in the table's order.
struct Column {
  std::string name = {};
  std::string type = {};                  // as the schema declares it
  const records::Field* field = nullptr;  // the field it holds (FIELD, ISO_DATE)
  int repetition = 0;  // the field's repetition; -1: every repetition, a row each
  Source source = Source::OWN;
  // Its comment in the schema, without the private mark; a second line goes on
  // with the column after it.
  std::string comment = {};
  bool is_private = false;
};
// A table and the department file its rows are made of.
struct Table {
  std::string name;
  records::File file;
  std::vector<Column> columns;
};
// The tables, in the order the schema makes them.
const std::vector<Table>& tables();

// The fields of DATA00.DAT by which the rows of the parameters are kinds, in the
// order of the rows.
inline constexpr const records::Field* PARAMETERS[] = {
    &records::field(records::File::PARAMS, "category"),
    &records::field(records::File::PARAMS, "date caption"),
    &records::field(records::File::PARAMS, "evaluation")};

// The tables and views, as SQL with a comment for every column; the private
// columns of members are marked "private:".
std::string_view schema();
// The schema an export makes: without the private columns unless include_private.
std::string schema(bool include_private);
// The columns of the members table in their order, and which of them are private
// (social security number, birth date, driver's licence, height, weight, eyes,
// hair, race, religion, identifying marks).
struct MemberColumn {
  std::string name;
  bool is_private = false;
};
const std::vector<MemberColumn>& member_columns();
// The tables, then the views, in the order the schema makes them.
const std::vector<std::string>& table_names();

// An SQLite database in memory, closed when it goes.
class Database {
 public:
  Database();
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;
  sqlite3* handle() const { return db_; }

 private:
  sqlite3* db_ = nullptr;
};

// Fills db with the schema and the department in dir, in one transaction.
// Every record left out (a part record at the end of a file, a record of a
// member that DATA01.DAT does not hold, a file that cannot be read) is told in
// skipped, one line each. The private columns of members are made and filled
// only when include_private. False, with the reason in error, when the database
// cannot be written. opening, when given, is held while the files are opened.
bool fill(sqlite3* db, const std::filesystem::path& dir, std::vector<std::string>& skipped,
          std::string& error, bool include_private, std::mutex* opening = nullptr);

// Every table and view as NAME.csv in the empty directory open as dirfd (the
// command makes it and puts it in place). With bom every file begins with the UTF-8
// byte-order mark, which some spreadsheet programs need to read UTF-8 at all. The
// error text, or empty.
std::string write_csv(sqlite3* db, int dirfd, bool bom);

// A value as a column of the export holds it.
struct Value {
  enum class Type : std::uint8_t { NUL, INTEGER, REAL, TEXT };
  Type type = Type::NUL;
  std::int64_t integer = 0;
  double real = 0;
  std::string text = {};
};
// A number the files keep as text, as a column holds it: a whole number as an
// integer, any other as the shortest decimal of its single-precision value.
Value number_value(float value);
// The value of a field's bytes (of one repetition) as the field's column holds it:
// a number by its kind, a code with its leading zeros, a date as its six
// characters, a text for the reader (field_text); the export's reading of every
// field is this one.
Value field_value(const records::Field& f, std::string_view bytes);
// The ISO date of a date field's bytes, as the column after the field holds it.
Value iso_value(const records::Field& f, std::string_view bytes);
// Of a member's DATA01.DAT record: the telephone and the social security number
// as printed, and whether the member is deleted (the columns phone, ssn, deleted).
std::string phone_of(std::string_view record);
std::string ssn_of(std::string_view record);

// What an export was made of, its own table and CSV file: a row for each
// department file (its size and SHA-256, NULL for a missing file) and, in a CSV
// export, one for each view's file (the SHA-256 of its values, ValuesDigest), so
// that trainrec import can tell the department an export belongs to, and a view
// changed by hand.
inline constexpr std::string_view EXPORTED_FROM = "exported_from";
// The SHA-256 of bytes, in small hexadecimal digits.
std::string sha256_hex(std::string_view bytes);
// The same of bytes given a piece at a time.
class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;
  void update(std::string_view bytes);
  std::string hex();

 private:
  void* context_;
};
// The SHA-256 of the values of a CSV file, as they read without quotes: every
// field followed by the byte 0x1F and every line by 0x1E, an empty field and an
// empty text alike, so that the file saved again by a spreadsheet program (its
// quotes, line ends and byte-order mark its own) has the same digest.
class ValuesDigest {
 public:
  void field(std::string_view text);
  void end_line();
  std::string hex() { return sha_.hex(); }

 private:
  Sha256 sha_;
};

// The pieces, for the tests.

// A single-precision value (a float, or a 4-byte value of the files, whose
// exponent reaches below a float's) as the double of the shortest decimal that
// reads back to the same single-precision value.
double single_decimal(double value);
// The exact value of a 4-byte single-precision value of the files.
double single_value(const unsigned char bytes[4]);
// A date MMDDYY as YYYY-MM-DD (years 30-99 are 19YY, 00-29 20YY); nothing when the
// six characters are not digits forming a date of the calendar.
std::optional<std::string> iso_date(std::string_view mmddyy);
// A text field for the reader: UTF-8 by code page 437, the fill of blanks on the
// right left off.
std::string field_text(std::string_view bytes);
// One field of a CSV line: quoted when it holds a comma, a quote, CR or LF, or is
// empty text (an empty field without quotes stands for NULL).
std::string csv_field(std::string_view text, bool null);

}  // namespace exporter
