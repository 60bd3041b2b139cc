// The CSV files of an export as a spreadsheet program may save them again: a
// UTF-8 byte-order mark or none, lines ended by CR LF, LF or CR, fields quoted or
// not, a quote in a quoted field doubled, line ends inside a quoted field, and the
// rows of blank cells such programs write after the last row of a sheet.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace importer {

// A field of a row: its text, and whether it was quoted (an empty field without
// quotes is NULL, "" an empty text).
struct CsvField {
  std::string_view text;
  bool quoted = false;
};

// One row of a file and the line it begins on, from 1.
struct CsvRow {
  std::size_t line = 0;
  std::vector<CsvField> fields;
  // Whether every field is empty (a spreadsheet's blank row).
  bool blank() const;
};

// Reads the rows of a CSV file, the header line among them, from the bytes of the
// whole file (which stay where they are while the reader and its rows are used).
// Blank rows after the last row that is not blank are no rows; a blank row before
// it is one.
class CsvReader {
 public:
  explicit CsvReader(std::string_view bytes);
  // The next row into row (whose fields hold until the next call): false at the
  // end, and false with error set ("line 17: a quote opened here is never
  // closed") when the file cannot be read on.
  bool next(CsvRow& row, std::string& error);

 private:
  bool read_row(CsvRow& row, std::string& error);

  std::string_view rest_;
  std::size_t line_ = 1;
  // The blank rows read ahead of a row that is not blank, given out before it:
  // their lines and their numbers of fields.
  std::vector<std::pair<std::size_t, std::size_t>> blank_rows_;
  CsvRow ahead_;
  bool have_ahead_ = false;
  // The unquoted texts of the fields of the row last read where a quote was
  // doubled; a deque, where a text stays in place as more are added.
  std::deque<std::string> unquoted_;
};

}  // namespace importer
