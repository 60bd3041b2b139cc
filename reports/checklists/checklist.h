// What the four check lists share: the printed list (its page frame, one line an
// entry and the total), the walk in ID order over the members a list picks, and
// the two-phase expiration-date list of RPT09 and RPT10 with its date form, its
// range and the range carried over to the printing phase.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "framework/console.h"
#include "framework/printout.h"
#include "records/files.h"
#include "records/handoff.h"
#include "records/person.h"
#include "reports/frame/page.h"

namespace checklists {

// A list's page frame: its heading, a new page once the line count passes 54,
// and the total line at column 9.
class ListPrinter {
 public:
  // heading prints the whole top of a page (frame::start_page and what follows
  // it) and sets frame.lines.
  ListPrinter(framework::Printout& out, frame::PageFrame& frame, std::function<void()> heading)
      : out_(out), frame_(frame), heading_(std::move(heading)) {}

  // Page number, line count and entry count from 0, and the first heading.
  void start();
  // After an entry's line: counts it, and starts a new page when the line count
  // passes 54, even after the last entry.
  void line_printed();
  // The total line.
  void finish();

 private:
  framework::Printout& out_;
  frame::PageFrame& frame_;
  std::function<void()> heading_;
};

// The personnel files the lists in ID order read.
struct MemberFiles {
  records::RandomFile data01, idx;
};
// Opens DATA01.DAT and DATA01.IDX; a missing one ends the report with a message.
void open_member_files(framework::Console& con, MemberFiles& files);

// One list in ID order over the whole index: every member who is not deleted and
// whom wanted picks gets a line from print_line, then the total. An index entry
// that names a record beyond the end of DATA01.DAT ends the list there.
template <typename Wanted, typename Line>
void list_members(ListPrinter& list, framework::Printout& out, const MemberFiles& files,
                  Wanted wanted, Line print_line) {
  list.start();
  records::PersonRecord person;
  records::IndexWalk walk(out.console(), files.idx, files.data01);
  while (walk.next(person)) {
    if (!wanted(person)) continue;
    print_line(person);
    out.end_line();
    list.line_printed();
  }
  list.finish();
}

// "AS OF " at column 6, the report date followed by "," at 12, text at 22.
void print_as_of(framework::Printout& out, const records::ReportDate& date, std::string_view text);

// The six digits YYMMDD of a date value, as a work record keeps it.
std::string date_digits(float value);
// Six digits YYMMDD printed as MM-DD-YY.
std::string printed_date(std::string_view yymmdd);

// The range of the date form: from month, day, year, to month, day, year.
struct DateRange {
  std::array<float, 6> fields{};
  float from = 0, to = 0;  // YYMMDD
  bool holds(float value) const { return value >= from && value <= to; }
  // The six two-digit texts, from month first.
  std::array<std::string, 6> texts() const;
};

// The line of TESTDATE.DAT: the six texts in quotes, separated by commas, CR LF.
std::string range_line(const std::array<std::string, 6>& texts);
// The six texts of that line; those it does not hold are empty.
std::array<std::string, 6> parse_range_line(std::string_view line);

// What makes RPT09 and RPT10 themselves; the rest of the two lists is the same.
struct ExpirationList {
  std::string_view program;  // "RPT09", named in the sort request
  std::string_view title;    // on the date form and at the top of every page
  int form_title_column;     // the title's column on row 3 of the date form
  int page_title_column;
  std::size_t record_length;  // of a WORKDETL.DAT record
  // The expiration date of a member who is not deleted, or nullptr when the
  // member cannot be listed whatever the range.
  const std::string* (*expiry)(const records::PersonRecord& person);
  // The work record of a member in the range, record_length bytes; digits are
  // the six digits YYMMDD of the expiration date.
  std::string (*work_record)(const records::PersonRecord& person, std::string_view digits);
  // The column captions after "NAME" at column 9, the line left open.
  void (*print_captions)(framework::Printout& out);
  // The detail line of a work record after the name at column 9, left open.
  void (*print_detail)(framework::Printout& out, std::string_view record);
  // Where the name stands in the work record (from 1).
  int name_at;
};

// The whole program of an expiration list: the printing phase when SORTER has
// sorted its work file, then the date form, the extraction and the hand-off to
// SORTER, until F1 on the date form leads back to HRMENU. Never returns.
[[noreturn]] void run_expiration_list(framework::Console& con, const ExpirationList& list);

}  // namespace checklists
