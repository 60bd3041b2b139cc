// The CSV reader: one pass over the file's bytes, a field a view of them where it
// needs no unquoting.
#include "tools/import/csv.h"

#include <algorithm>

namespace importer {

namespace {

constexpr std::string_view BYTE_ORDER_MARK = "\xef\xbb\xbf";

}  // namespace

bool CsvRow::blank() const {
  return std::all_of(fields.begin(), fields.end(),
                     [](const CsvField& f) { return f.text.empty(); });
}

CsvReader::CsvReader(std::string_view bytes) : rest_(bytes) {
  if (rest_.starts_with(BYTE_ORDER_MARK)) rest_.remove_prefix(BYTE_ORDER_MARK.size());
}

bool CsvReader::next(CsvRow& row, std::string& error) {
  if (!blank_rows_.empty()) {
    row.line = blank_rows_.front().first;
    row.fields.assign(blank_rows_.front().second, CsvField{});
    blank_rows_.erase(blank_rows_.begin());
    return true;
  }
  if (have_ahead_) {
    have_ahead_ = false;
    std::swap(row, ahead_);
    return true;
  }
  if (!read_row(row, error)) return false;
  if (!row.blank()) return true;
  // Blank rows count only when a row that is not blank follows them.
  std::vector<std::pair<std::size_t, std::size_t>> blanks{{row.line, row.fields.size()}};
  for (;;) {
    if (!read_row(ahead_, error)) return false;
    if (!ahead_.blank()) break;
    blanks.emplace_back(ahead_.line, ahead_.fields.size());
  }
  blank_rows_.assign(blanks.begin() + 1, blanks.end());
  have_ahead_ = true;
  row.line = blanks.front().first;
  row.fields.assign(blanks.front().second, CsvField{});
  return true;
}

// One row from rest_: false at the end of the bytes, or with error.
bool CsvReader::read_row(CsvRow& row, std::string& error) {
  row.fields.clear();
  if (rest_.empty()) return false;
  row.line = line_;
  std::size_t unquoted = 0;
  auto end_of_line = [&](std::size_t at) {
    // CR LF, LF or CR: the length of the line end at at, or 0.
    if (at >= rest_.size()) return std::size_t{0};
    if (rest_[at] == '\n') return std::size_t{1};
    if (rest_[at] != '\r') return std::size_t{0};
    return at + 1 < rest_.size() && rest_[at + 1] == '\n' ? std::size_t{2} : std::size_t{1};
  };
  std::size_t at = 0;
  for (;;) {
    CsvField field;
    if (at < rest_.size() && rest_[at] == '"') {
      field.quoted = true;
      const std::size_t opened = line_;
      std::size_t from = ++at;
      std::string* text = nullptr;  // where the unquoted text goes, once a quote is doubled
      for (;;) {
        const std::size_t quote = rest_.find('"', at);
        if (quote == std::string_view::npos) {
          error = "line " + std::to_string(opened) + ": a quote opened there is never closed";
          rest_ = {};
          return false;
        }
        for (std::size_t i = at; i < quote; ++i)
          if (rest_[i] == '\n' || (rest_[i] == '\r' && (i + 1 >= quote || rest_[i + 1] != '\n')))
            ++line_;
        if (quote + 1 < rest_.size() && rest_[quote + 1] == '"') {
          if (!text) {
            if (unquoted_.size() <= unquoted) unquoted_.emplace_back();
            text = &unquoted_[unquoted++];
            text->clear();
          }
          text->append(rest_.substr(from, quote + 1 - from));
          at = from = quote + 2;
          continue;
        }
        if (text) {
          text->append(rest_.substr(from, quote - from));
          field.text = *text;
        } else {
          field.text = rest_.substr(from, quote - from);
        }
        at = quote + 1;
        break;
      }
      if (at < rest_.size() && rest_[at] != ',' && end_of_line(at) == 0) {
        error = "line " + std::to_string(line_) + ": text after the closing quote of a field";
        rest_ = {};
        return false;
      }
    } else {
      std::size_t end = at;
      while (end < rest_.size() && rest_[end] != ',' && rest_[end] != '\n' && rest_[end] != '\r')
        ++end;
      field.text = rest_.substr(at, end - at);
      at = end;
    }
    row.fields.push_back(field);
    if (at < rest_.size() && rest_[at] == ',') {
      ++at;
      continue;
    }
    const std::size_t ending = end_of_line(at);
    ++line_;
    rest_.remove_prefix(std::min(rest_.size(), at + ending));
    return true;
  }
}

}  // namespace importer
