// What trainrec import reads: an export of trainrec, an SQLite database or a
// directory of CSV files, as tables of rows of cells.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace importer {

// A value of a row as SOURCE holds it. A CSV file holds texts only; an empty field
// without quotes is NULL there.
struct Cell {
  enum class Type : std::uint8_t { NUL, INTEGER, REAL, TEXT };
  Type type = Type::NUL;
  std::int64_t integer = 0;
  double real = 0;
  std::string_view text = {};
  // NULL and an empty text are alike to every column: a spreadsheet program saves
  // an empty text as an empty field.
  bool empty() const { return type == Type::NUL || (type == Type::TEXT && text.empty()); }
};

// One table of SOURCE, row by row.
class SourceTable {
 public:
  virtual ~SourceTable() = default;
  const std::vector<std::string>& columns() const { return columns_; }
  // The next row's cells, one for each column (they hold until the next call):
  // false at the end, or when the table cannot be read on (error() says why). A
  // row that cannot be taken (a CSV line of too many or too few fields) comes
  // with why in bad, and its cells are not to be read.
  virtual bool next(std::vector<Cell>& cells, std::string& bad) = 0;
  const std::string& error() const { return error_; }
  // Where the row last read stands, for a message: "members.csv line 17 (record
  // 16)", "members record 16 (SQLite)", "activity row 5 (SQLite)"; record 0 when
  // the row names none.
  virtual std::string where(long record = 0) const = 0;

 protected:
  std::vector<std::string> columns_;
  std::string error_;
};

class Source {
 public:
  enum class Kind { SQLITE, CSV };
  virtual ~Source() = default;
  // SOURCE opened: nullptr, with why in one line, when it is not an export.
  static std::unique_ptr<Source> open(const std::filesystem::path& path, std::string& why);
  virtual Kind kind() const = 0;
  // Its tables: of SQLite the tables (not its views), of a CSV directory the names
  // of its .csv files without ".csv".
  const std::vector<std::string>& tables() const { return tables_; }
  bool has(std::string_view table) const;
  // A table by its name; nullptr, with why, when it cannot be read.
  virtual std::unique_ptr<SourceTable> table(const std::string& name, std::string& why) = 0;
  // How a message names a table: "members.csv", "members".
  virtual std::string named(const std::string& table) const = 0;
  // The files SOURCE is made of, for the output rule (never written over).
  virtual std::vector<std::filesystem::path> files() const = 0;

 protected:
  std::vector<std::string> tables_;
};

// A cell's text as a message shows it: in quotes, bytes below 32 as \xNN, cut
// after 40 characters.
std::string shown(const Cell& cell);

}  // namespace importer
