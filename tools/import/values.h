// The values of an export read back into the fields of the department's files:
// whether a cell says what a field's stored bytes read as (then the bytes stay,
// whatever they are), and otherwise the bytes the cell gives the field, checked
// and laid out as the department's records lay out that field.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "records/files.h"
#include "records/layout.h"
#include "records/person.h"
#include "tools/export/export.h"
#include "tools/import/source.h"

namespace importer {

// A field laid out in a string of its own width: moved to byte 1, counted once.
records::Field alone(const records::Field& f);

// How the department's records lay a field out: the fill of their values, the
// bytes of the field when it holds no value (0, no date), and for a decimal the
// digits most values have after the point.
struct Form {
  records::Fill fill = records::Fill::LEFT;
  std::string none;
  int decimals = 0;
};
// The form of a field of a department of no records: its kind's.
Form kind_form(const records::Field& f);
// The form most stored values of f give it in file (every repetition of it in the
// records of the file looked at, a few thousand at most); its kind's form for what
// they do not tell.
Form department_form(const records::RandomFile& file, const records::Field& f);

// Whether cell says what the stored bytes of f read as, as the export reads them
// (exporter::field_value): numbers by their value, a code without its leading
// zeros, a date in any form it is taken in, a text without the blanks after it.
bool same_as_stored(const records::Field& f, std::string_view stored, const Cell& cell);
// Whether cell holds value: numbers by value (two that are one single-precision
// value are one), texts as they are, NULL and an empty text alike.
bool same_value(const exporter::Value& value, const Cell& cell);
// Whether cell says the ISO date column of a date field with these stored bytes.
bool same_iso(const records::Field& f, std::string_view stored, const Cell& cell);

// The bytes cell gives field f, in the form stored bytes give it where they tell
// (a value after blanks, after zeros) and in form where they do not: false, with
// why (the value quoted and what is wrong with it), when the cell is no value of
// the field.
bool new_bytes(const records::Field& f, const Cell& cell, const Form& form, std::string_view stored,
               std::string& bytes, std::string& why);

// A date in a cell: none (an empty cell, 0), a date of the calendar from MMDDYY
// (fewer digits taken as the leading zeros gone), YYYY-MM-DD or M/D/YYYY (also
// M/D/YY), or no date, why saying so.
enum class DateCell { NONE, DATE, BAD };
DateCell read_date(const Cell& cell, records::Date& date, std::string& why);
// A date as the files keep it, MMDDYY.
std::string mmddyy(const records::Date& date);
// The bytes of a date field for a date (or none) in form.
std::string date_bytes(const records::Field& f, const std::optional<records::Date>& date,
                       const Form& form);

// A number in a cell (an integer, a real, or a text of digits with a sign and a
// point, blanks around it): false when it is none; an empty cell is no number.
bool read_number(const Cell& cell, double& value);
// A whole number of a cell, as read_number reads it.
bool read_whole(const Cell& cell, long long& value);
// A cell's text (a number as its shortest decimal).
std::string cell_text(const Cell& cell);

}  // namespace importer
