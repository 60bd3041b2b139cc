// What the eight activity reports share: their start-up, the category heading
// and number texts, month names, and the pieces of the page body (group headings,
// level lines, amount lines and totals lines). Each report composes its own page
// from these pieces, so what makes it itself stays in its own source.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "framework/console.h"
#include "framework/printout.h"
#include "records/activity.h"
#include "records/files.h"
#include "records/pageframe.h"
#include "records/params.h"
#include "records/person.h"

namespace activity {

inline constexpr std::array<std::string_view, 3> LEVEL_NAMES = {"LEVEL I", "LEVEL II", "LEVEL III"};
inline constexpr std::array<std::string_view, 4> CATEGORY_NUMBER_TEXTS = {
    " 1        2        3        4        5        6        7",
    " 8        9       10       11       12       13       14",
    "15       16       17       18       19       20       21",
    "22       23       24       25       26       27       28"};

// The month's name, "JANUARY" for 1; empty for anything else.
std::string_view month_name(int month);

// The seven codes of each group of categories joined by five blanks.
std::array<std::string, 4> category_heading_texts(const records::ParamsRecord& params);

// The files and start-up values every activity report works with.
struct ActivityFiles {
  records::RandomFile data01, idx, data02, data05;
  int16_t entry_count = 0;
  std::array<std::string, 4> heading_texts;
  records::ReportDate date;
};

// The shared start-up: opens DATA01.DAT, DATA01.IDX, DATA02.DAT and, for the rate
// reports, DATA05.DAT; takes the entry count from EODCTL.DAT and the category codes
// from DATA00.DAT; reads and deletes the hand-off file. A missing file ends the
// program with a message and a return to HRMENU.
void start_up(framework::Console& con, ActivityFiles& files, bool rate_report);

// The title line: title at 11, "DATE " and the date at 58, "PAGE " and the page
// number "###" at 73; the line is ended.
void print_title_line(framework::Printout& out, std::string_view title,
                      const records::ReportDate& date, float page);

// The start of every page: a form feed when a page was printed before in the
// program's life, the page number counted on, and the title line.
void start_activity_page(framework::Printout& out, records::PageFrame& frame,
                         std::string_view title, const records::ReportDate& date);

// The heading of group g (1..4): its code text at 17, its number text at 18 on the
// next line, then an empty line.
void print_group_heading(framework::Printout& out, const ActivityFiles& files, int group);

// The body of a page, three levels by 28 categories: for each group of seven
// categories its heading, its three level lines and an empty line.
// level_line(group, level) prints a level line and the lines under it.
template <typename LevelLine>
void print_body(framework::Printout& out, const ActivityFiles& files, LevelLine level_line) {
  for (int group = 1; group <= 4; ++group) {
    print_group_heading(out, files, group);
    for (int level = 1; level <= 3; ++level) level_line(group, level);
    out.empty_lines(1);
  }
}

// The first category of group g (1..4): 1, 8, 15, 22.
inline int first_category(int group) { return 7 * (group - 1) + 1; }

// The level name at column 4, the line left open.
void print_level_name(framework::Printout& out, int level);
// Seven hours at columns 15, 24, ... 69 in "####.#", the line left open.
void print_hours(framework::Printout& out, const std::array<float, 7>& hours);
// Seven amounts at columns 14, 23, ... 68 in the given mask, the line left open.
void print_amounts(framework::Printout& out, const std::array<float, 7>& amounts,
                   std::string_view mask);
// "TOTALS - LEVEL I" and the three hours totals; the line is ended.
void print_hours_totals(framework::Printout& out, const std::array<float, 3>& totals);
// The three amount totals at 21, 44 and 69 in "###,###.##", the line left open.
void print_amount_totals(framework::Printout& out, const std::array<float, 3>& totals);

// Shows text on row 24 and holds it there until a key, then leaves the report
// (records::leave_to_menu: a form feed line, HRMENU).
[[noreturn]] void leave_after_message(framework::Console& con, framework::Printout& out,
                                      std::string_view text);

// An amount rounded half up to the cent: the whole part of (hours x rate x 100 +
// 0.5), divided by 100. The rate reports work it out for every month of every
// cell, so the whole part is taken here rather than by a call of floor: below
// 2^23 through a whole number, beyond that a float is whole already.
inline float amount_in_cents(float hours, float rate) {
  // No hours cost nothing at any finite rate (0.5 has the whole part 0); most
  // months of most cells have none.
  if (hours == 0.0f && std::isfinite(rate)) return 0.0f;
  const float cents = hours * rate * 100.0f + 0.5f;
  if (!(std::fabs(cents) < 8388608.0f)) return std::floor(cents) / 100.0f;  // and inf, NaN
  float whole = static_cast<float>(static_cast<std::int32_t>(cents));       // toward zero
  if (whole > cents) whole -= 1.0f;
  return whole / 100.0f;
}

using records::HOURS_OF_TENTHS;
using records::value_hours;

// The field of value k of a DATA02.DAT record's bytes: bytes 8 + 3(k-1) on.
inline const char* value_field(std::string_view rec, int value_number) {
  return rec.data() + 7 + 3 * (value_number - 1);
}

// Hours of value k of a DATA02.DAT record's bytes: the stored tenths divided by 10.
inline float hours_of(std::string_view rec, int value_number) {
  return value_hours(value_field(rec, value_number));
}

// Whether a value field is "000", no hours: most fields of a department's file
// are. Adding them changes no sum of hours (which is never -0), nor a sum of
// amounts at a finite rate, so the annual pages pass them over.
inline bool no_hours(const char* field) { return std::memcmp(field, "000", 3) == 0; }

// Whether the seven fields from field on are all "000": a month of no hours in
// the cells of a level line.
inline bool no_hours_in_seven(const char* field) {
  constexpr std::uint64_t ZEROS8 = 0x3030303030303030;  // "00000000"
  std::uint64_t w[3];
  std::memcpy(&w[0], field, 8);
  std::memcpy(&w[1], field + 8, 8);
  std::memcpy(&w[2], field + 13, 8);  // the 21 bytes in three words, the last two overlapping
  return w[0] == ZEROS8 && w[1] == ZEROS8 && w[2] == ZEROS8;
}

// The category position of category c (1..28) within its record: c, or c - 14 in
// the second record of a level.
inline int category_position(int category) { return category > 14 ? category - 14 : category; }

// The month field of the by-individual monthly reports at row 7, column 45. It is
// asked again until a month is chosen ("-" and the function keys other than F1
// choose none), unless F1 or Backspace ends it (exit_code tells). The chosen
// month's name is shown at row 7, column 51 over any name shown before.
void enter_month(framework::Console& con, int& month);

// The pieces of a by-individual page (one member a page).
// The name block under the page heading: the name at column 2 (a field of the
// page's image) and an empty line.
void print_name_block(framework::Printout& out, const records::PersonRecord& person);

// Asks the processor to fetch the records of the member at index position p (its
// DATA01.DAT record and the six DATA02.DAT records of its level lines) while the
// page of the member before is printed: index order is not file order, and the
// records of a department of 10000 members lie far apart in memory.
void read_ahead_member(const ActivityFiles& files, std::size_t position);

// The members a by-individual run prints: the one looked up by ID number, or
// every listed member in index order.
struct Selection {
  std::string list_all;    // "Y" or "N"
  std::size_t record = 0;  // the member's DATA01.DAT record
  records::PersonRecord person;
  std::size_t position = 0;  // the member's index position when all are listed
};

// Calls page() for the member looked up, or, when all are listed, for every
// member in index order who is not deleted, with selection.record and
// selection.person set to that member.
template <typename Page>
void for_each_selected(framework::Console& con, const ActivityFiles& files, Selection& selection,
                       Page page) {
  if (selection.list_all != "Y") {
    page();
    return;
  }
  for (selection.position = 1;; ++selection.position) {
    selection.position = records::next_listed_person(
        con, files.idx, files.data01, selection.position, selection.record, selection.person);
    if (selection.position == 0) return;
    read_ahead_member(files, selection.position + 1);
    page();
  }
}
// Reads record n of the member's activity group: rec is its bytes where DATA02.DAT
// is mapped (a page takes a few of its 168 values). A member whose records are not
// all in DATA02.DAT ends the report: "ACTIVITY RECORDS OF ID NO n ARE MISSING -
// PRESS ANY KEY" on row 24, held until a key, then records::leave_to_menu: its form feed
// continues the open level line and ejects the part of the page printed so far.
void read_member_activity(framework::Console& con, framework::Printout& out,
                          const ActivityFiles& files, const records::PersonRecord& person,
                          std::size_t n, std::string_view& rec);

}  // namespace activity
