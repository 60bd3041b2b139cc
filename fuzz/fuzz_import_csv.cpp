// The reading of an export's CSV files and of their values back into fields: the
// rows read, written again as the export writes them and read once more, are the
// same rows; and every field's text taken as a value of a field of each kind is
// refused with a reason, or gives bytes of the field's width that read back as
// the value.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz.h"
#include "records/layout.h"
#include "tools/export/export.h"
#include "tools/import/csv.h"
#include "tools/import/values.h"

namespace {

using records::File;

std::vector<std::vector<std::string>> rows_of(std::string_view bytes, std::string& error) {
  std::vector<std::vector<std::string>> rows;
  importer::CsvReader reader(bytes);
  importer::CsvRow row;
  while (reader.next(row, error)) {
    std::vector<std::string>& r = rows.emplace_back();
    for (const importer::CsvField& f : row.fields) r.emplace_back(f.text);
  }
  return rows;
}

// A field of each kind a value of SOURCE is written into.
const records::Field* const FIELDS[] = {
    &records::field(File::PERSONNEL, "name"),
    &records::field(File::PERSONNEL, "seniority"),
    &records::field(File::PERSONNEL, "inventory"),
    &records::field(File::PERSONNEL, "id"),
    &records::field(File::PERSONNEL, "team"),
    &records::field(File::PERSONNEL, "zip"),
    &records::field(File::PERSONNEL, "cert_expires"),
    &records::field(File::PERSONNEL, "date"),
    &records::field(File::PERSONNEL, "manual_issued"),
    &records::field(File::RATES, "rate"),
    &records::field(File::ACTIVITY, "hours"),
    &records::field(File::CONTROL, "value"),
};

void values_of(std::string_view text) {
  const importer::Cell cell =
      text.empty() ? importer::Cell{}
                   : importer::Cell{.type = importer::Cell::Type::TEXT, .text = text};
  for (const records::Field* f : FIELDS) {
    for (const importer::Form& form :
         {importer::kind_form(*f),
          importer::Form{records::Fill::RIGHT, std::string(f->width, ' '), 2}}) {
      std::string bytes, why;
      if (!importer::new_bytes(*f, cell, form, {}, bytes, why)) {
        fuzz::require(!why.empty(), "a value refused is told why");
        continue;
      }
      fuzz::require(bytes.size() == static_cast<std::size_t>(f->width),
                    "the bytes of a value are as wide as its field");
      if (f->kind == records::Kind::TEXT && form.fill == records::Fill::LEFT)
        fuzz::require(importer::same_as_stored(*f, bytes, cell),
                      "a text written reads back as the text given");
      fuzz::require(importer::same_as_stored(*f, bytes, cell) || f->kind == records::Kind::TEXT,
                    "a value written reads back as the value given");
    }
  }
  records::Date date;
  std::string why;
  if (importer::read_date(cell, date, why) == importer::DateCell::DATE)
    fuzz::require(records::file_date(importer::mmddyy(date)) == date,
                  "a date read is a date of the files");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::string error;
  const auto rows = rows_of(bytes, error);
  if (error.empty()) {
    // With a byte-order mark, as export --bom writes them: a text that begins
    // with one stays the text's.
    std::string written = "\xef\xbb\xbf";
    for (const auto& r : rows) {
      for (std::size_t c = 0; c < r.size(); ++c)
        written += (c ? "," : "") + exporter::csv_field(r[c], r[c].empty());
      written += "\r\n";
    }
    std::string again_error;
    fuzz::require(rows_of(written, again_error) == rows && again_error.empty(),
                  "rows written as the export writes them read back as they were");
  }
  for (const auto& r : rows)
    for (const std::string& text : r) values_of(text);
  return 0;
}
